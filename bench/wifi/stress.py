#!/usr/bin/env python3
"""Load shapes for bench/wifi/run.sh, each printing its own figures.

  stress.py writes PORT TOKEN SECONDS         sequential confirmed writes
  stress.py bodies PORT PID                   400 stalled 4 MiB - 1 bodies: memory
  stress.py slowbodies PORT                   1 000 trickled bodies: /api/wifi/info probes
  stress.py writer PORT TOKEN SECONDS         a writer beside other load (prints its count)
  stress.py writers PORT TOKEN SECONDS N      N concurrent writers: writes/s p50 p99
  stress.py fsync FOLDER                      ms per append + fdatasync of one small record there
  stress.py attack PORT SECONDS               honest logins from a known device under a guessing attack
"""
import os
import random
import json
import resource
import socket
import sys
import threading
import time
import uuid


def request(port, raw, timeout=10, source=None):
    s = socket.create_connection(("127.0.0.1", port), timeout=timeout,
                                 source_address=(source, 0) if source else None)
    s.sendall(raw)
    data = b""
    while True:
        chunk = s.recv(65536)
        if not chunk:
            break
        data += chunk
    s.close()
    return data


def mutate(port, token, op):
    body = json.dumps({"op_uuid": op, "type": "upsert", "table": "ventes_recoltes",
                       "record": {"id": "bench-" + op[:8], "poids": 12, "notes": "pesée du matin"}}).encode()
    raw = (f"POST /api/wifi/mutate HTTP/1.1\r\nHost: bench\r\nAuthorization: Bearer {token}\r\n"
           f"Content-Length: {len(body)}\r\n\r\n").encode() + body
    return request(port, raw)


def writes(port, token, seconds):
    end = time.perf_counter() + seconds
    times = []
    while time.perf_counter() < end:
        t = time.perf_counter()
        answer = mutate(port, token, str(uuid.uuid4()))
        assert answer.startswith(b"HTTP/1.1 200 "), answer[:80]
        times.append((time.perf_counter() - t) * 1000)
    times.sort()
    print(f"{len(times) / seconds:.0f} {times[len(times) // 2]:.2f} {times[int(len(times) * 0.99)]:.2f}")


def rss_mb(pid):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("VmRSS:"):
            return int(line.split()[1]) / 1024
    return float("nan")


def bodies(port, pid):
    size = 4 * 1024 * 1024
    # Many small members: the shape that costs most once parsed.
    members = []
    n = 0
    total = len('{"op_uuid":"x","type":"upsert","table":"t","record":{"id":"r"')
    while total < size:
        part = f',"c{n}":{n % 10}'
        members.append(part)
        total += len(part)
        n += 1
    body = ('{"op_uuid":"x","type":"upsert","table":"t","record":{"id":"r"' + "".join(members))[: size - 1].encode()
    head = f"POST /api/wifi/mutate HTTP/1.1\r\nHost: bench\r\nContent-Length: {size}\r\n\r\n".encode()

    idle = rss_mb(pid)
    peak = [idle]
    sampling = [True]

    def sample():
        while sampling[0]:
            peak[0] = max(peak[0], rss_mb(pid))
            time.sleep(0.02)

    sampler = threading.Thread(target=sample)
    sampler.start()
    conns, refused = [], [0]

    def send(i):
        try:
            s = socket.create_connection(("127.0.0.1", port), timeout=30)
            s.sendall(head)
            s.sendall(body)
            conns.append(s)
        except OSError:
            refused[0] += 1  # answered 413 and closed while we were sending

    threads = [threading.Thread(target=send, args=(i,)) for i in range(400)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    time.sleep(2)
    answered_413 = 0
    for s in conns:
        s.setblocking(False)
        try:
            answered_413 += s.recv(64).startswith(b"HTTP/1.1 413 ")
        except OSError:
            pass
    during = rss_mb(pid)
    for s in conns:
        s.close()
    closed_at = time.perf_counter()
    settled, settle_time = None, None
    while time.perf_counter() - closed_at < 20:
        time.sleep(0.25)
        now = rss_mb(pid)
        if settled is None and now < 2 * idle:
            settled, settle_time = now, time.perf_counter() - closed_at
        if time.perf_counter() - closed_at >= 10 and settled is not None:
            break
    at_10s = rss_mb(pid)
    sampling[0] = False
    sampler.join()
    print(f"400 stalled bodies of 4 MiB - 1 ({len(conns)} held, {refused[0] + answered_413} refused with 413):")
    print(f"  server memory (VmRSS): idle {idle:.0f} MB, peak {peak[0]:.0f} MB, "
          f"{during:.0f} MB while held   goal: peak < 300 MB")
    where = f"{settle_time:.1f} s after they closed" if settle_time is not None else "not within 20 s"
    print(f"  back under twice the idle figure: {where}; {at_10s:.0f} MB at the end   goal: within 10 s")


def slowbodies(port):
    head = b"POST /api/wifi/rejoindre HTTP/1.1\r\nHost: bench\r\nContent-Length: 10000\r\n\r\n{"
    slow = []
    for _ in range(1000):
        try:
            s = socket.create_connection(("127.0.0.1", port), timeout=5)
            s.sendall(head)
            slow.append(s)
        except OSError:
            pass
    stop = [False]

    def trickle():
        while not stop[0]:
            for s in slow:
                try:
                    s.send(b" ")
                except OSError:
                    pass
            time.sleep(1)

    trickler = threading.Thread(target=trickle)
    trickler.start()
    time.sleep(0.5)
    ok, times = 0, []
    for _ in range(200):
        t = time.perf_counter()
        try:
            answer = request(port, b"GET /api/wifi/info HTTP/1.1\r\nHost: bench\r\n\r\n", timeout=2)
            if answer.startswith(b"HTTP/1.1 200 "):
                ok += 1
        except OSError:
            pass
        times.append((time.perf_counter() - t) * 1000)
        time.sleep(0.01)
    stop[0] = True
    trickler.join()
    for s in slow:
        s.close()
    times.sort()
    print(f"1 000 connections trickling their bodies ({len(slow)} opened):")
    print(f"  GET /api/wifi/info: {ok}/200 answered ({ok / 2:.0f} %), p99 {times[int(len(times) * 0.99)]:.1f} ms")


def writer(port, token, seconds):
    end = time.perf_counter() + seconds
    n = 0
    while time.perf_counter() < end:
        answer = mutate(port, token, str(uuid.uuid4()))
        n += answer.startswith(b"HTTP/1.1 200 ")
    print(f"{n / seconds:.0f}")


def writers(port, token, seconds, count):
    end = time.perf_counter() + seconds
    times, bad = [], [0]
    lock = threading.Lock()

    def run():
        mine = []
        while time.perf_counter() < end:
            t = time.perf_counter()
            answer = mutate(port, token, str(uuid.uuid4()))
            if not answer.startswith(b"HTTP/1.1 200 "):
                bad[0] += 1
                continue
            mine.append((time.perf_counter() - t) * 1000)
        with lock:
            times.extend(mine)

    threads = [threading.Thread(target=run) for _ in range(count)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    times.sort()
    print(f"{len(times) / seconds:.0f} {times[len(times) // 2]:.2f} {times[int(len(times) * 0.99)]:.2f} {bad[0]}")


def fsync_cost(folder):
    path = os.path.join(folder, "bench-fsync.tmp")
    record = b'{"m":{"op_uuid":"x","type":"upsert","table":"t","record":{"id":"r","poids":12}},"r":1}\n'
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o600)
    n, start = 200, time.perf_counter()
    for _ in range(n):
        os.write(fd, record)
        os.fdatasync(fd)
    cost = (time.perf_counter() - start) * 1000 / n
    os.close(fd)
    os.unlink(path)
    print(f"{cost:.3f}")


def post(port, path, body, source=None, token=None):
    data = json.dumps(body).encode()
    auth = f"Authorization: Bearer {token}\r\n" if token else ""
    raw = (f"POST {path} HTTP/1.1\r\nHost: bench\r\n{auth}Content-Length: {len(data)}\r\n\r\n").encode() + data
    answer = request(port, raw, source=source)
    head, _, body_bytes = answer.partition(b"\r\n\r\n")
    status = int(head.split(b" ")[1])
    try:
        return status, json.loads(body_bytes)
    except ValueError:
        return status, {}


def attack(port, seconds):
    """40 wrong invitation codes and 100 wrong PINs a minute for the honest
    account, from 200 addresses, while its owner signs in again and again
    from the device where she signed in before."""
    honest_source = "127.0.1.1"
    status, first = post(port, "/api/wifi/login", {"identifiant": "bench", "pin_hash_hex": "p"}, honest_source)
    assert status == 200, first
    device = [first["jeton_appareil"]]
    attackers = [f"127.0.{2 + i // 250}.{1 + i % 250}" for i in range(200)]
    end = time.perf_counter() + seconds
    counts = {"codes": 0, "pins": 0}

    def guess(kind, per_minute):
        gap = 60.0 / per_minute
        i = 0
        while time.perf_counter() < end:
            source = attackers[i % len(attackers)]
            if kind == "codes":
                post(port, "/api/wifi/rejoindre", {"code": f"{random.randrange(10**6):06d}"}, source)
            else:
                post(port, "/api/wifi/login", {"identifiant": "bench", "pin_hash_hex": f"{random.randrange(10**6):06d}"},
                     source)
            counts[kind] += 1
            i += 1
            time.sleep(gap)

    threads = [threading.Thread(target=guess, args=("codes", 40)), threading.Thread(target=guess, args=("pins", 100))]
    for t in threads:
        t.start()
    ok = total = 0
    time.sleep(min(5.0, seconds / 3))  # let the account's limit fill first
    while time.perf_counter() < end:
        status, answer = post(port, "/api/wifi/login",
                              {"identifiant": "bench", "pin_hash_hex": "p", "jeton_appareil": device[0]}, honest_source)
        total += 1
        if status == 200:
            ok += 1
            device[0] = answer["jeton_appareil"]
        time.sleep(0.5)
    # The same right PIN from a device never seen: refused while the attack lasts.
    status, _ = post(port, "/api/wifi/login", {"identifiant": "bench", "pin_hash_hex": "p"}, "127.0.1.2")
    for t in threads:
        t.join()
    print(f"{ok} {total} {counts['codes']} {counts['pins']} {status}")


if __name__ == "__main__":
    try:  # a thousand connections need more descriptors than the usual 1 024
        resource.setrlimit(resource.RLIMIT_NOFILE, (8192, 8192))
    except (ValueError, OSError):
        pass
    kind, args = sys.argv[1], sys.argv[2:]
    if kind == "writes":
        writes(int(args[0]), args[1], float(args[2]))
    elif kind == "bodies":
        bodies(int(args[0]), args[1])
    elif kind == "slowbodies":
        slowbodies(int(args[0]))
    elif kind == "writer":
        writer(int(args[0]), args[1], float(args[2]))
    elif kind == "writers":
        writers(int(args[0]), args[1], float(args[2]), int(args[3]))
    elif kind == "fsync":
        fsync_cost(args[0])
    elif kind == "attack":
        attack(int(args[0]), float(args[1]))
    else:
        sys.exit(f"unknown load {kind}")

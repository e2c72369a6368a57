import { execFileSync } from 'node:child_process';
import { describe, expect, it } from 'vitest';
import { exemplesCalcules, MODULE1 } from '../core/catalogue';
import { contenuCsv, exportCsvFile, nomFichierCsv, TYPE_CSV } from './csvExport';
import {
  celluleCsv,
  cellulesLigne,
  decoderUtf8,
  decouperLignes,
  nombreDecimal,
  protegerFormule,
  removeProtection,
  separateurDe,
  texteCsv,
} from './csvFormat';

describe('CSV cells written', () => {
  it.each([
    ['plain text', 'Tilapia frais', 'Tilapia frais'],
    ['a comma is not quoted', 'Brazzaville, Congo', 'Brazzaville, Congo'],
    ['a semicolon', 'a;b', '"a;b"'],
    ['a line break', 'ligne 1\nligne 2', '"ligne 1\nligne 2"'],
    ['a carriage return inside', 'a\rb', '"a\rb"'],
    ['inner quotes doubled', '15 "lots"', '"15 ""lots"""'],
    ['a number', 238000, '238000'],
    ['a decimal number', 1250.5, '1250.5'],
    ['a negative number', -1500, '-1500'],
    ['a huge number without exponent', 1e21, '1000000000000000000000'],
    ['absent', undefined, ''],
    ['null', null, ''],
    ['a formula', '=SOMME(A1:A9)', "'=SOMME(A1:A9)"],
    ['a plus formula', '+1+2', "'+1+2"],
    ['a minus formula', '-2+3', "'-2+3"],
    ['a command', '@cmd', "'@cmd"],
    ['a leading tab', '\tx', "'\tx"],
    ['a leading carriage return (protected, then quoted)', '\rx', '"\'\rx"'],
    ['a formula with a semicolon', '=A1;B1', '"\'=A1;B1"'],
    ['a phone number stays', '+242 06 123 4567', '+242 06 123 4567'],
    ['a negative amount text stays', '-1 500,50', '-1 500,50'],
    ['a text already starting with an apostrophe and "="', "'=x", "''=x"],
    ['an apostrophe elsewhere', "l'étang", "l'étang"],
  ])('%s', (_, valeur, attendu) => {
    expect(celluleCsv(valeur)).toBe(attendu);
  });

  it('protection and its removal give back every text', () => {
    for (const t of ['=A1', "'=A1", "''@x", '-x', '+242 06', "l'eau", "'", "'texte", '\tx', '', '=']) {
      expect(removeProtection(protegerFormule(t))).toBe(t);
    }
  });

  it('plain decimal numbers', () => {
    expect(nombreDecimal(1e-7)).toBe('0.0000001');
    expect(nombreDecimal(NaN)).toBe('');
    expect(nombreDecimal(0)).toBe('0');
  });

  it('a file: byte order mark, CR LF between lines, none after the last', () => {
    expect(texteCsv([['a', 'b'], [1, 'x;y']])).toBe('\uFEFFa;b\r\n1;"x;y"');
  });
});

describe('CSV read', () => {
  it.each([
    ['separator', 'a;b;c', ';', ['a', 'b', 'c']],
    ['trailing separator gives an empty cell', 'a;b;', ';', ['a', 'b', '']],
    ['cells are trimmed', '  a ; b  ', ';', ['a', 'b']],
    ['quoted separator', '"a;b";c', ';', ['a;b', 'c']],
    ['doubled quotes', '"15 ""lots""";x', ';', ['15 "lots"', 'x']],
    ['a quote in the middle opens quoting', 'ab"c;d"e;f', ';', ['abc;de', 'f']],
    ['comma separator', 'a,"b,c",d', ',', ['a', 'b,c', 'd']],
    ['empty line content', '', ';', ['']],
  ])('cells: %s', (_, ligne, sep, attendu) => {
    expect(cellulesLigne(ligne, sep)).toEqual(attendu);
  });

  it('separator from the first line', () => {
    expect(separateurDe('a;b,c')).toBe(';');
    expect(separateurDe('a,b')).toBe(',');
  });

  it.each([
    ['LF', 'a\nb\nc', ['a', 'b', 'c']],
    ['CR LF', 'a\r\nb\r\nc\r\n', ['a', 'b', 'c']],
    ['blank lines skipped', 'a\n\n  \r\nb\n', ['a', 'b']],
    ['line break inside quotes kept', 'h\n"x\r\ny";z\nw', ['h', '"x\r\ny";z', 'w']],
  ])('lines: %s', (_, texte, attendu) => {
    expect(decouperLignes(texte)).toEqual(attendu);
  });

  it('an unterminated quote makes the file unreadable instead of swallowing the rest', () => {
    expect(decouperLignes('h\n"abc;d\ne;f\n')).toBeNull();
  });

  it('UTF-8 only; the byte order mark is optional and removed', () => {
    const enc = new TextEncoder();
    expect(decoderUtf8(enc.encode('\uFEFFÉtang'))).toBe('Étang');
    expect(decoderUtf8(enc.encode('Étang'))).toBe('Étang');
    // "Étang" in Windows-1252
    expect(decoderUtf8(new Uint8Array([0xc9, 0x74, 0x61, 0x6e, 0x67]))).toBeNull();
  });
});

describe('CSV export', () => {
  const exemples = exemplesCalcules(MODULE1);

  it('header of the 14 labels, then the stored values; montant_total as plain numbers', () => {
    const texte = contenuCsv(MODULE1, exemples);
    const lignes = texte.slice(1).split('\r\n');
    expect(lignes[0].startsWith('N° bon récolte;Date pêche / vente;Date enlèvement;Client / Mareyeuse;')).toBe(true);
    expect(lignes[0].split(';')).toHaveLength(14);
    expect(lignes.slice(1).map((l) => cellulesLigne(l, ';')[8])).toEqual(['238000', '150000', '150000']);
  });

  it("is read back by Python's csv module as the same values", () => {
    const recs = [
      { ...exemples[0], observations: 'ligne 1 ; suite\r\nligne 2 "citée"', nom_client: '=HYPERLINK("x")' },
      { ...exemples[1], nom_client: '+242 06 123 4567' },
    ];
    const texte = contenuCsv(MODULE1, recs);
    const lu = JSON.parse(
      execFileSync(
        'python3',
        ['-c', "import csv,io,json,sys; print(json.dumps(list(csv.reader(io.StringIO(sys.stdin.read(), newline=''), delimiter=';'))))"],
        { input: texte.slice(1), encoding: 'utf8' },
      ),
    ) as string[][];
    expect(lu).toHaveLength(3);
    expect(lu[0]).toEqual(MODULE1.champs.map((c) => c.libelle));
    expect(lu[1][13]).toBe('ligne 1 ; suite\r\nligne 2 "citée"');
    expect(lu[1][3]).toBe('\'=HYPERLINK("x")');
    expect(lu[2][3]).toBe('+242 06 123 4567');
    expect(lu[2][8]).toBe('150000');
  });

  it('saves through the save-file operation and reports the count', async () => {
    const appels: unknown[][] = [];
    const r = await exportCsvFile(
      MODULE1,
      exemples,
      async (...a) => {
        appels.push(a);
        return { ok: true, chemin: '/docs/module1-28-11-2026.csv', message: 'Fichier enregistré dans : /docs/module1-28-11-2026.csv' };
      },
      new Date(2026, 10, 28),
    );
    expect(r.message).toBe('3 ligne(s) CSV exportée(s). Fichier enregistré dans : /docs/module1-28-11-2026.csv');
    expect(appels[0].slice(0, 2)).toEqual(['module1-28-11-2026.csv', TYPE_CSV]);
    expect(appels[0][3]).toBe(false);
    expect(Buffer.from(appels[0][2] as string, 'base64').subarray(0, 3)).toEqual(Buffer.from([0xef, 0xbb, 0xbf]));
    expect(nomFichierCsv(MODULE1, new Date(2026, 0, 5))).toBe('module1-05-01-2026.csv');
  });

  it('a failed save shows its own message alone', async () => {
    const r = await exportCsvFile(MODULE1, exemples, async () => ({ ok: false, message: "Échec d'enregistrement Windows : disque plein" }));
    expect(r).toEqual({ ok: false, message: "Échec d'enregistrement Windows : disque plein" });
  });
});

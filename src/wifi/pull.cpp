// The owner's pull: the queue handed over once, with the accounts and
// invitations the server changed and the active sessions.
#include "wifi/api.h"

#include "wifi/values.h"

namespace veldra::wifi {

PullReport TakePullReport(WifiState& st, std::int64_t now, const StateStore& store) {
  PullReport out;
  std::deque<QueuedMutation> taken;
  taken.swap(st.mutations);
  const std::size_t taken_bytes = st.queued_bytes;
  st.queued_bytes = 0;
  const bool comptes = st.comptes_modifies;
  const bool invitations = st.invitations_modifiees;
  st.comptes_modifies = false;
  st.invitations_modifiees = false;
  if (!taken.empty() || comptes || invitations) {
    const std::string error = SavePromises(st, store);
    if (!error.empty()) {
      st.mutations.swap(taken);
      st.queued_bytes = taken_bytes;
      st.comptes_modifies = comptes;
      st.invitations_modifiees = invitations;
      out.error = "Écritures Wi-Fi non relevées, l'état n'a pas pu être enregistré : " + error +
                  ". Elles restent en attente.";
      return out;
    }
  }
  SaveSessionsIfDue(st, store, now);

  std::string& text = out.text;
  text = "{\"mutations\":[";
  for (std::size_t i = 0; i < taken.size(); ++i) {
    if (i > 0) text += ',';
    text += MutationText(taken[i]);
  }
  text += "],\"comptes_maj\":";
  text += comptes ? DumpJson(st.comptes) : std::string("null");
  text += ",\"invitations_maj\":";
  text += invitations ? DumpJson(st.invitations) : std::string("null");
  text += ",\"sessions\":";
  text += DumpJson(ActiveSessions(st, now));
  text += ",\"revision\":";
  text += std::to_string(st.revision);
  // Refused sign-ins of the last hour per identifiant, for the owner's team screen.
  Json refusals = Json::object();
  for (const auto& [login, count] : st.attempts.RefusalsLastHour(now)) refusals[login] = count;
  text += ",\"refus\":";
  text += DumpJson(refusals);
  text += '}';
  out.ok = true;
  return out;
}

}  // namespace veldra::wifi

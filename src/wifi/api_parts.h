#pragma once
// Pieces shared by the route files: answers, the account's public copy, and
// the route handlers themselves (sign-in in api_signin.cpp, records in
// api_records.cpp). Every function here runs with the state lock held.
#include <string>

#include "wifi/api.h"

namespace veldra::wifi {

Response JsonResponse(int status, const Json& body);
// {"ok": false, "erreur": message}
Response Refuse(int status, const std::string& message);
// A change that could not be made durable is not answered as done.
Response NotSaved(const std::string& why);
StateStore Store(const ApiContext& ctx);
// The account without its salt and hashes.
Json PublicAccount(Json account);
bool HasPassword(const Json& account);

Response Info(ApiContext& ctx);
Response Salt(ApiContext& ctx, const Request& req);
Response Rejoindre(ApiContext& ctx, const Request& req, const Json& in);
Response Login(ApiContext& ctx, const Request& req, const Json& in);
Response Logout(ApiContext& ctx, const Request& req);
Response Snapshot(ApiContext& ctx, const Request& req);
Response Mutate(ApiContext& ctx, const Request& req, Json in);

}  // namespace veldra::wifi

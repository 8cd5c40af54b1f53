#pragma once
// The state file of a requester keeps what the user last chose in it, tied to one version of
// the requester file by a stamp of that file.
#include <string>
#include <string_view>

namespace zarvik::requesters {

// The last-write time of the file to the 100-nanosecond tick, in UTC, and its size; "" when
// the file does not exist. Two saves of a requester file within one second still give
// different stamps unless the time and the size both stay the same.
std::string StateStamp(std::string_view path);

}  // namespace zarvik::requesters

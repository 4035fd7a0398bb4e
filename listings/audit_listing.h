#pragma once

// The check's findings as a workbook, "DENETİM <date> <time>.xlsx": a sheet
// "ÖZET" with the count of each kind and the answers that are none of the
// recognised values, then one sheet per kind of finding, each headed like the
// other listings (the two titles, a line naming the kind and the time of the
// check, the caption row, all repeated at the top of every printed page).

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "audit/audit.h"
#include "records/clock.h"
#include "records/status.h"
#include "sheets/workbook.h"

namespace burs::listings {

// The listing's name, the stem of its file names.
inline constexpr std::string_view kAuditListing = "DENETİM";

// The sheets, in order, each with the name on its tab.
std::vector<std::pair<std::string, sheets::Workbook>> build_audit_sheets(const audit::Report& report,
                                                                         const LocalTime& checked_at);

// Writes the workbook as `path`, replacing a file of that name.
Status write_audit_workbook(const audit::Report& report, const LocalTime& checked_at, const std::string& path);

// Writes it into `dir` under a new name of kAuditListing and the time on
// `clock` (an empty clock reads the computer's); `written` receives the name.
Status write_new_audit_workbook(const audit::Report& report, const Clock& clock, const std::string& dir,
                                std::string& written);

}  // namespace burs::listings

#pragma once

#include <cstddef>
#include <string>

#include "cli/router_run.h"
#include "mirelo/mirelorestapi/ip/route_job.h"

// The results of the route commands, for people and for --json.
namespace mirelo::cli {

CommandReport AddPreviewReport(const std::string& interfaceId, const mirelorestapi::RoutePreview& preview);
CommandReport SyncPreviewReport(const std::string& interfaceId, const mirelorestapi::SyncPreview& preview);

// What an add or a sync applied. A stopped job is an error that still carries its counts.
CommandReport JobReportOf(const std::string& interfaceId, const mirelorestapi::JobReport& job,
                          const operation::OperationContext& ctx);

CommandReport DeletedReport(const std::string& interfaceId, std::size_t deleted);

}  // namespace mirelo::cli

/*
 * Turns the outcomes of route commands into CommandReports, each telling the same result as JSON
 * members and as lines for people. Both previews pass through PreviewReport, which joins the
 * source table, a summary line, the budget's cost and the guarded routes; a job's counts pass
 * through JobText. For these, RecordReport sets the interface and merges the record's own members
 * into the JSON. A deletion has just a count, so its report is filled in directly. The functions
 * keep no state between calls and send nothing to the router.
 */
#include "cli/route_reports.h"

#include <fmt/format.h>

#include "cli/safe_field.h"
#include "cli/table.h"
#include "cli/terminal.h"
#include "mirelo/router/route_job_json.h"

namespace mirelo::cli {
namespace {

using mirelorestapi::SourcePreview;

// One row per source; an unreadable source shows its error instead of counts. A source's routes are
// its covered, guarded and new ones, so the columns add up.
std::string SourcesTable(const std::vector<SourcePreview>& sources) {
  std::vector<TableRow> rows;
  for (const SourcePreview& source : sources) {
    if (source.error) {
      rows.push_back({source.source, "-", "-", "-", "-", "-", "-", source.error.Text()});
      // Dashes fill the six count cells, so that the error still lands in the eighth column.
      continue;
    }
    rows.push_back({source.source, std::to_string(source.lines), std::to_string(source.routeLines),
                    std::to_string(source.invalidLines), std::to_string(source.covered),
                    std::to_string(source.guardedRoutes), std::to_string(source.fresh), ""});
  }
  return FormatTable({"SOURCE", "LINES", "ROUTES", "INVALID", "COVERED", "GUARDED", "NEW", "ERROR"}, rows,
                     StdoutIsTerminal());
}

// One line per listed route the guard left out, under a line that says how to send them anyway.
std::string GuardedText(const std::vector<mirelorestapi::GuardedRoute>& guarded) {
  // Empty text when nothing was left out, so callers can append the result without checking first.
  if (guarded.empty()) return "";
  std::string text = fmt::format(
      "left out {} routes over the tunnel's VPN server or the router's own networks (send them with "
      "--include-guarded):\n",
      guarded.size());
  for (const mirelorestapi::GuardedRoute& entry : guarded) {
    text += fmt::format(
        "  {} overlaps {} {}\n", netaddr::NetworkText(entry.route),
        entry.kind == mirelorestapi::GuardedKind::VpnServer ? "the VPN server" : "the router network",
        netaddr::NetworkText(entry.covers));
  }
  return text;
}

// The cost of fitting the routes into the budget, and the widenings that add the most.
std::string BudgetText(const std::optional<mirelorestapi::BudgetCost>& budget) {
  if (!budget) return "";
  // With no listed addresses the division would be 0 by 0, so the share is set to 0. Otherwise 50
  // extra addresses on 1000 listed give 100.0 * 50 / 1000, shown as 5.00%.
  const double percent = budget->listedAddresses == 0 ? 0.0
                                                      : 100.0 * static_cast<double>(budget->extraAddresses) /
                                                            static_cast<double>(budget->listedAddresses);
  std::string text = fmt::format(
      "at most {} routes: {} routes become {}, adding {} addresses no list holds ({:.2f}% of the {} "
      "listed)\n",
      budget->maxRoutes, budget->routesBefore, budget->routesAfter, budget->extraAddresses, percent,
      budget->listedAddresses);
  for (const netaddr::Widening& widening : budget->widest)
    text += fmt::format("  {} adds {}\n", netaddr::NetworkText(widening.route), widening.extraAddresses);
  return text;
}

// The text starts with a comma because it continues the summary line after the batch count;
// without an estimate that line simply ends there.
std::string EstimateText(const std::optional<std::chrono::milliseconds>& estimate) {
  if (!estimate) return "";
  // Rounds up to whole seconds: 1 ms gives 1000 / 1000 = 1, 1500 ms gives 2499 / 1000 = 2, and
  // exactly 2000 ms stays 2.
  return fmt::format(", about {} s", (estimate->count() + 999) / 1000);
}

// The interface, then the record's members as the page gets them; and the lines for people.
template <typename Record>
CommandReport RecordReport(const std::string& interfaceId, const Record& record, std::string text) {
  CommandReport report;
  report.json["interface"] = interfaceId;
  // The merge needs the record to convert to a JSON object. A record member called "interface"
  // would replace the one set above.
  report.json.update(nlohmann::ordered_json(record));
  report.text = std::move(text);
  return report;
}

// Fits any preview type that converts to JSON and has sources, batches, estimate, budget and
// guarded; only the summary wording differs between callers.
template <typename Preview>
CommandReport PreviewReport(const std::string& interfaceId, const Preview& preview,
                            const std::string& summary) {
  return RecordReport(interfaceId, preview,
                      SourcesTable(preview.sources) +
                          fmt::format("{}: {} in {} batches{}\n", SafeField(interfaceId), summary,
                                      preview.batches, EstimateText(preview.estimate)) +
                          BudgetText(preview.budget) + GuardedText(preview.guarded));
}

std::string JobText(const std::string& interfaceId, const mirelorestapi::JobReport& job) {
  std::string text =
      fmt::format("{}: {} routes added, {} deleted", SafeField(interfaceId), job.added, job.deleted);
  // One nonzero count is enough to show both: 3 and 0 give "; 3 not added, 0 not deleted".
  if (job.notAdded + job.notDeleted > 0) {
    text += fmt::format("; {} not added, {} not deleted", job.notAdded, job.notDeleted);
  }
  // Either branch ends the line, so the guarded routes start on a line of their own.
  text += job.stopped ? fmt::format("; stopped early, configuration {}\n", job.saved ? "saved" : "not saved")
                      : "\n";
  return text + GuardedText(job.guarded);
}

}  // namespace

CommandReport AddPreviewReport(const std::string& interfaceId, const mirelorestapi::RoutePreview& preview) {
  return PreviewReport(interfaceId, preview,
                       fmt::format("{} new routes (of {} before aggregation)", preview.newRoutes,
                                   preview.newBeforeAggregation));
}

CommandReport SyncPreviewReport(const std::string& interfaceId, const mirelorestapi::SyncPreview& preview) {
  return PreviewReport(interfaceId, preview,
                       fmt::format("{} to add, {} to delete, {} unchanged", preview.toAdd, preview.toDelete,
                                   preview.unchanged));
}

CommandReport JobReportOf(const std::string& interfaceId, const mirelorestapi::JobReport& job,
                          const operation::OperationContext& ctx) {
  CommandReport report = RecordReport(interfaceId, job, JobText(interfaceId, job));
  // The job's own error is taken first; the stop is looked at only when there is none, so it can't
  // hide the real cause. Counts and text stay in the report either way.
  report.error = job.error;
  // A stop asked for by Ctrl-C is no failure of the job's, but the run did not finish.
  if (job.stopped && !report.error)
    report.error = ctx.Stop().Check(job.saved ? "what was applied is saved" : "nothing was applied");
  return report;
}

CommandReport DeletedReport(const std::string& interfaceId, std::size_t deleted) {
  CommandReport report;
  // The same member name as in RecordReport, so scripts find the interface in one place for every
  // route command.
  report.json["interface"] = interfaceId;
  report.json["deleted"] = deleted;
  report.text = fmt::format("{}: {} routes deleted\n", SafeField(interfaceId), deleted);
  return report;
}

}  // namespace mirelo::cli

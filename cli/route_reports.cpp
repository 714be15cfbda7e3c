#include "cli/route_reports.h"

#include <fmt/format.h>

#include "cli/table.h"
#include "cli/terminal.h"

namespace mirelo::cli {
namespace {

using mirelorestapi::SourcePreview;

nlohmann::ordered_json SourceJson(const SourcePreview& source) {
  nlohmann::ordered_json json{{"source", source.source},
                              {"lines", source.lines},
                              {"routeLines", source.routeLines},
                              {"invalidLines", source.invalidLines},
                              {"shownInvalidLines", source.shownInvalidLines},
                              {"covered", source.covered},
                              {"fresh", source.fresh}};
  if (source.error) json["error"] = source.error.Text();
  return json;
}

// One row per source; an unreadable source shows its error instead of counts.
std::string SourcesTable(const std::vector<SourcePreview>& sources) {
  std::vector<TableRow> rows;
  for (const SourcePreview& source : sources) {
    if (source.error) {
      rows.push_back({source.source, "-", "-", "-", "-", "-", source.error.Text()});
      continue;
    }
    rows.push_back({source.source, std::to_string(source.lines), std::to_string(source.routeLines),
                    std::to_string(source.invalidLines), std::to_string(source.covered),
                    std::to_string(source.fresh), ""});
  }
  return FormatTable({"SOURCE", "LINES", "ROUTES", "INVALID", "COVERED", "NEW", "ERROR"}, rows,
                     StdoutIsTerminal());
}

nlohmann::ordered_json SourcesJson(const std::vector<SourcePreview>& sources) {
  nlohmann::ordered_json json = nlohmann::ordered_json::array();
  for (const SourcePreview& source : sources) json.push_back(SourceJson(source));
  return json;
}

std::string EstimateText(const std::optional<std::chrono::milliseconds>& estimate) {
  if (!estimate) return "";
  return fmt::format(", about {} s", (estimate->count() + 999) / 1000);
}

// The members both previews share, around their own counts.
template <typename Preview, typename Counts>
CommandReport PreviewReport(const std::string& interfaceId, const Preview& preview, const Counts& addCounts,
                            const std::string& summary) {
  CommandReport report;
  report.json["interface"] = interfaceId;
  report.json["sources"] = SourcesJson(preview.sources);
  addCounts(report.json);
  report.json["batches"] = preview.batches;
  report.json["estimateMs"] =
      preview.estimate ? nlohmann::ordered_json(preview.estimate->count()) : nlohmann::ordered_json(nullptr);
  report.text = SourcesTable(preview.sources) + fmt::format("{}: {} in {} batches{}\n", interfaceId, summary,
                                                            preview.batches, EstimateText(preview.estimate));
  return report;
}

}  // namespace

CommandReport AddPreviewReport(const std::string& interfaceId, const mirelorestapi::RoutePreview& preview) {
  return PreviewReport(
      interfaceId, preview,
      [&preview](nlohmann::ordered_json& json) {
        json["newBeforeAggregation"] = preview.newBeforeAggregation;
        json["newRoutes"] = preview.newRoutes;
      },
      fmt::format("{} new routes (of {} before aggregation)", preview.newRoutes,
                  preview.newBeforeAggregation));
}

CommandReport SyncPreviewReport(const std::string& interfaceId, const mirelorestapi::SyncPreview& preview) {
  return PreviewReport(
      interfaceId, preview,
      [&preview](nlohmann::ordered_json& json) {
        json["listedBeforeAggregation"] = preview.listedBeforeAggregation;
        json["listed"] = preview.listed;
        json["toAdd"] = preview.toAdd;
        json["toDelete"] = preview.toDelete;
        json["unchanged"] = preview.unchanged;
      },
      fmt::format("{} to add, {} to delete, {} unchanged", preview.toAdd, preview.toDelete,
                  preview.unchanged));
}

CommandReport JobReportOf(const std::string& interfaceId, const mirelorestapi::JobReport& job,
                          const operation::OperationContext& ctx) {
  CommandReport report;
  report.json["interface"] = interfaceId;
  report.json["added"] = job.added;
  report.json["deleted"] = job.deleted;
  report.json["notAdded"] = job.notAdded;
  report.json["notDeleted"] = job.notDeleted;
  report.json["stopped"] = job.stopped;
  report.json["saved"] = job.saved;
  report.text = fmt::format("{}: {} routes added, {} deleted", interfaceId, job.added, job.deleted);
  if (job.notAdded + job.notDeleted > 0) {
    report.text += fmt::format("; {} not added, {} not deleted", job.notAdded, job.notDeleted);
  }
  report.text += job.stopped
                     ? fmt::format("; stopped early, configuration {}\n", job.saved ? "saved" : "not saved")
                     : "\n";
  report.error = job.error;
  // A stop asked for by Ctrl-C is no failure of the job's, but the run did not finish.
  if (job.stopped && !report.error)
    report.error = ctx.Stop().Check(job.saved ? "what was applied is saved" : "nothing was applied");
  return report;
}

CommandReport DeletedReport(const std::string& interfaceId, std::size_t deleted) {
  CommandReport report;
  report.json["interface"] = interfaceId;
  report.json["deleted"] = deleted;
  report.text = fmt::format("{}: {} routes deleted\n", interfaceId, deleted);
  return report;
}

}  // namespace mirelo::cli

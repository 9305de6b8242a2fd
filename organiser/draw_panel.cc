// SPDX-License-Identifier: MIT
#include "organiser/draw_panel.h"

#include <optional>
#include <span>

#include "draw/results_file.h"
#include "names/quote.h"
#include "organiser/draw_output.h"
#if FROSTLE_HAVE_PRINT
#include "slips/paper.h"
#include "slips/slip_pages.h"
#include "ui/print_operation.h"
#endif
#include "ui/display_text.h"

namespace frostle {
namespace {

// The name a path ends in.
std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

DrawPanel::DrawPanel(DrawHost& host, DrawControls controls)
    : host_(host),
      controls_(std::move(controls)),
      note_(controls_.note),
      pairs_dialog_(SaveDialog::Kind::kFile, "Save the Pairs"),
      slips_dialog_(SaveDialog::Kind::kFolder, "Save Slips to a New Folder"),
      pdf_dialog_(SaveDialog::Kind::kFile, "Save Slip Pages as a PDF") {
  earlier_dialog_.SetTitle("Update an Earlier Draw");
  earlier_dialog_.SetFilter("Text files (*.txt)|*.txt|All files|*");
  if (!FROSTLE_HAVE_PRINT) {
    // Built without printing: nothing offers it.
    for (GtkWidget* control : controls_.printing) gtk_widget_hide(control);
  } else {
    controls_.after_draw.insert(controls_.after_draw.end(),
                                controls_.printing.begin(),
                                controls_.printing.end());
  }
}

std::string DrawPanel::Folder() const {
  const std::string& path = host_.HostPath();
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string DrawPanel::NamesPath() const {
  return host_.HostPath().empty() ? "party.txt" : host_.HostPath();
}

void DrawPanel::SetDrawn(std::unique_ptr<DrawnParty> drawn) {
  drawn_ = std::move(drawn);
  drawn_saved_ = false;
  for (GtkWidget* control : controls_.after_draw) {
    gtk_widget_set_sensitive(control, TRUE);
  }
  std::string done =
      "Drawn for " + std::to_string(drawn_->senders.size()) + " people.";
  if (!drawn_->updated_from.empty()) {
    done = "Updated for " + std::to_string(drawn_->senders.size()) +
           " people: " + NewSlips(*drawn_);
  }
  std::string text = done + " The same draw again: " +
                     SameDrawCommand(NamesPath(), host_.HostParty(),
                                     host_.HostOptions(), *drawn_);
  if (host_.HostPath().empty() || host_.HostChanged()) {
    text += " (once the party is saved)";
  }
  gtk_label_set_text(controls_.drawn, DisplayText(text).c_str());
  host_.Say(done);
}

void DrawPanel::DrawClick(GtkWidget*) {
  if (Unsaved() && !host_.MayDiscard("Draw again")) return;
  std::string error;
  std::unique_ptr<DrawnParty> drawn =
      DrawParty(host_.HostParty(), host_.HostOptions(), SystemSeed(), &error);
  if (!drawn) {
    host_.Warn(error, "No Draw");
    return;
  }
  SetDrawn(std::move(drawn));
}

void DrawPanel::UpdateClick(GtkWidget*) {
  if (Unsaved() && !host_.MayDiscard("Update an earlier draw")) return;
  earlier_dialog_.SetFolder(Folder());
  if (!earlier_dialog_.Execute(host_.HostWindow())) return;
  std::string error;
  std::unique_ptr<DrawnParty> drawn =
      UpdateParty(host_.HostParty(), host_.HostOptions(),
                  earlier_dialog_.FileName(), SystemSeed(), &error);
  if (!drawn) {
    host_.Warn(error, "No Update");
    return;
  }
  SetDrawn(std::move(drawn));
}

void DrawPanel::PrintClick(GtkWidget*) {
#if FROSTLE_HAVE_PRINT
  if (!drawn_) return;
  std::vector<SlipNames> slips;
  slips.reserve(drawn_->senders.size());
  int32_t i = 0;
  for (NameRef sender : drawn_->senders) {
    slips.push_back({drawn_->senders.Name(sender),
                     drawn_->senders.Name(drawn_->receivers[i++])});
  }
  const std::string note = note_.Text();
  std::optional<SlipLayout> layout;
  std::optional<SlipPrinter> printer;
  PrintOperation print(
      [&](double width, double height) {
        layout.emplace(width, height);
        printer.emplace(*layout, note);
        return static_cast<int>(layout->PageCount(slips.size()));
      },
      [&](cairo_t* cr, int page) {
        printer->DrawPage(
            cr, layout->SlipsOnPage(std::span<const SlipNames>(slips), page));
      });
  const Paper paper = SystemPaper();
  print.SetPaper(paper.name, paper.width, paper.height);
  // Tests print to a file of their choosing through the dialog.
  if (const char* file = g_getenv("FROSTLE_ORGANISER_PRINT_TO")) {
    print.SetPrintToFile(file);
  }
  if (!print.Run(host_.HostWindow())) return;
  drawn_saved_ = true;
  host_.Say("Printed " + std::to_string(slips.size()) + " slips.");
#endif
}

void DrawPanel::SavePairsClick(GtkWidget*) {
  if (!drawn_) return;
  const std::string name = std::string(ResultsPrefix) + BaseName(NamesPath());
  if (!pairs_dialog_.Execute(host_.HostWindow(), Folder(), name)) return;
  const std::string path = pairs_dialog_.FileName();
  const std::string error = SavePairs(path, *drawn_, host_.HostKeptFiles());
  if (!error.empty()) {
    host_.Warn(error, "Cannot Save the Pairs");
    return;
  }
  drawn_saved_ = true;
  host_.Say("Saved the pairs to " + Quoted(path) + ".");
}

void DrawPanel::SavePdfClick(GtkWidget*) {
#if FROSTLE_HAVE_PRINT
  if (!drawn_ ||
      !pdf_dialog_.Execute(host_.HostWindow(), Folder(), "slips.pdf")) {
    return;
  }
  const std::string path = pdf_dialog_.FileName();
  const std::string error = SaveSlipsPdf(path, *drawn_, SystemPaper(),
                                         note_.Text(), host_.HostKeptFiles());
  if (!error.empty()) {
    host_.Warn(error, "Cannot Save the Slips");
    return;
  }
  drawn_saved_ = true;
  host_.Say("Saved " + std::to_string(drawn_->senders.size()) +
            " printed slips to " + Quoted(path) + ".");
#endif
}

void DrawPanel::SaveSlipsClick(GtkWidget*) {
  if (!drawn_ ||
      !slips_dialog_.Execute(host_.HostWindow(), Folder(), "slips")) {
    return;
  }
  const std::string path = slips_dialog_.FileName();
  const std::string error = SaveSlips(path, *drawn_, note_.Text());
  if (!error.empty()) {
    host_.Warn(error, "Cannot Save the Slips");
    return;
  }
  drawn_saved_ = true;
  host_.Say("Saved " + std::to_string(SlipCount(*drawn_)) + " slips to " +
            Quoted(path) + ".");
}

}  // namespace frostle

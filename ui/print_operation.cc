// SPDX-License-Identifier: MIT
#include "ui/print_operation.h"

#include <sys/stat.h>

#include <cstring>
#include <stdexcept>
#include <utility>

#include "ui/gtk_ptr.h"

namespace frostle {
namespace {

// The page setup of paper, width x height points, upright.
GObjectPtr<GtkPageSetup> SetupFor(const std::string& name, double width,
                                  double height) {
  GObjectPtr<GtkPageSetup> setup(gtk_page_setup_new());
  GtkPaperSize* paper = gtk_paper_size_new_custom(
      name.c_str(), name.c_str(), width, height, GTK_UNIT_POINTS);
  gtk_page_setup_set_paper_size_and_default_margins(setup.get(), paper);
  // The setup keeps its own copy of the paper size.
  gtk_paper_size_free(paper);
  gtk_page_setup_set_orientation(setup.get(), GTK_PAGE_ORIENTATION_PORTRAIT);
  return setup;
}

// The name of GTK's printer that prints to a file.
constexpr char kFilePrinter[] = "Print to File";

// The local file that operation printed to, or "".
std::string FilePrintedTo(GtkPrintOperation* operation) {
  // The settings still belong to operation, so they are not released here.
  GtkPrintSettings* settings =
      gtk_print_operation_get_print_settings(operation);
  if (settings == nullptr) return "";
  const char* printer = gtk_print_settings_get_printer(settings);
  const char* uri =
      gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI);
  // An output URI alone proves nothing, since Run() may have proposed one before the user chose a
  // real printer. The printer's name decides, and it may be in English or translated.
  if (printer == nullptr || uri == nullptr ||
      (std::strcmp(printer, kFilePrinter) != 0 &&
       std::strcmp(printer, g_dgettext("gtk20", kFilePrinter)) != 0)) {
    return "";
  }
  // A URI that names no local file gives null, and so "".
  const GCharPtr path(g_filename_from_uri(uri, nullptr, nullptr));
  return path ? path.get() : "";
}

}  // namespace

PrintOperation::PrintOperation(Begin begin, DrawPage draw_page)
    : begin_(std::move(begin)), draw_page_(std::move(draw_page)) {}

void PrintOperation::SetPaper(const std::string& name, double width,
                              double height) {
  paper_name_ = name;
  paper_width_ = width;
  paper_height_ = height;
}

void PrintOperation::SetPrintToFile(const std::string& path) {
  print_to_file_ = path;
}

void PrintOperation::ProposeFile(const std::string& path) {
  proposed_file_ = path;
}

// GTK calls the handlers from C code, which an exception must not cross: it is kept here until
// Run() can rethrow it. Once one is kept, later steps are skipped, so the first error is the one
// reported.
template <typename Step>
void PrintOperation::Guarded(GtkPrintOperation* operation, Step step) {
  if (error_) return;
  try {
    step();
  } catch (...) {
    error_ = std::current_exception();
    gtk_print_operation_cancel(operation);
  }
}

// GTK needs the number of pages before it draws any. With the full page and the points set in
// Run(), the context's size is that of the sheet, about 595 x 842 for A4.
void PrintOperation::OnBeginPrint(GtkPrintOperation* operation,
                                  GtkPrintContext* context, gpointer self) {
  auto* print = static_cast<PrintOperation*>(self);
  print->Guarded(operation, [&] {
    gtk_print_operation_set_n_pages(
        operation, print->begin_(gtk_print_context_get_width(context),
                                 gtk_print_context_get_height(context)));
  });
}

void PrintOperation::OnDrawPage(GtkPrintOperation* operation,
                                GtkPrintContext* context, gint page,
                                gpointer self) {
  auto* print = static_cast<PrintOperation*>(self);
  print->Guarded(operation, [&] {
    print->draw_page_(gtk_print_context_get_cairo_context(context), page);
  });
}

bool PrintOperation::Run(GtkWindow* parent) {
  GObjectPtr<GtkPrintOperation> operation(gtk_print_operation_new());
  gtk_print_operation_set_use_full_page(operation.get(), TRUE);
  gtk_print_operation_set_unit(operation.get(), GTK_UNIT_POINTS);
  if (!paper_name_.empty()) {
    gtk_print_operation_set_default_page_setup(
        operation.get(),
        SetupFor(paper_name_, paper_width_, paper_height_).get());
  }
  // A path from SetPrintToFile() wins over a proposed one, and only it selects the file printer
  // below.
  const std::string& file =
      print_to_file_.empty() ? proposed_file_ : print_to_file_;
  if (!file.empty()) {
    GObjectPtr<GtkPrintSettings> settings(gtk_print_settings_new());
    // The path must be absolute: a relative one gives null, and then no URI is set.
    const GCharPtr uri(g_filename_to_uri(file.c_str(), nullptr, nullptr));
    if (!print_to_file_.empty()) {
      gtk_print_settings_set_printer(settings.get(), kFilePrinter);
    }
    gtk_print_settings_set(settings.get(),
                           GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI,
                           uri.get());
    gtk_print_operation_set_print_settings(operation.get(), settings.get());
  }
  // The handlers get this as a bare pointer, which holds because the run below returns only when
  // printing is over.
  g_signal_connect(operation.get(), "begin-print", G_CALLBACK(OnBeginPrint),
                   this);
  g_signal_connect(operation.get(), "draw-page", G_CALLBACK(OnDrawPage), this);
  // What an earlier run left must go: a kept error would make Guarded() skip each step, and an old
  // file name would outlast a cancelled run.
  error_ = nullptr;
  printed_file_.clear();
  GError* failure = nullptr;
  // A file printed to is made private from the start.
  const mode_t mask = umask(077);
  const GtkPrintOperationResult result = gtk_print_operation_run(
      operation.get(), GTK_PRINT_OPERATION_ACTION_PRINT_DIALOG, parent,
      &failure);
  // The mask counts for the whole process, so it is put back before any return or throw below.
  // While set, it turns a file created with mode 0666 into 0600.
  umask(mask);
  // This comes before the result is looked at, since Guarded() cancelled the operation and the
  // result could pass for the user's own cancelling. The exchange leaves error_ empty.
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
  if (result == GTK_PRINT_OPERATION_RESULT_ERROR) {
    // The message is copied before the GError that holds it is freed.
    const std::string message = failure ? failure->message : "unknown error";
    g_clear_error(&failure);
    throw std::runtime_error("Cannot print: " + message);
  }
  if (result != GTK_PRINT_OPERATION_RESULT_APPLY) return false;
  // Read after the run, as the user may have changed printer and file in the dialog.
  printed_file_ = FilePrintedTo(operation.get());
  // Replacing a file may keep its mode: private all the same.
  if (!printed_file_.empty()) chmod(printed_file_.c_str(), 0600);
  return true;
}

}  // namespace frostle

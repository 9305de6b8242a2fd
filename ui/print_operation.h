// SPDX-License-Identifier: MIT
#ifndef FROSTLE_UI_PRINT_OPERATION_H_
#define FROSTLE_UI_PRINT_OPERATION_H_

#include <gtk/gtk.h>

#include <exception>
#include <functional>
#include <string>

namespace frostle {

// Prints pages that draw themselves on a Cairo context, through GTK's
// print dialog (a printer, or a file): the whole sheet is the page, and
// its unit is the point (1/72 inch) from the sheet's top-left corner.
class PrintOperation {
 public:
  // Told the size of the sheet in points once the paper is chosen; gives
  // the number of pages.
  using Begin = std::function<int(double width, double height)>;
  // Draws page (from 0) onto cr.
  using DrawPage = std::function<void(cairo_t* cr, int page)>;

  PrintOperation(Begin begin, DrawPage draw_page);
  PrintOperation(const PrintOperation&) = delete;
  PrintOperation& operator=(const PrintOperation&) = delete;

  // The paper the dialog proposes, by name ("a4") and size in points.
  void SetPaper(const std::string& name, double width, double height);

  // Has the dialog propose printing to the PDF file at path.
  void SetPrintToFile(const std::string& path);

  // Has the dialog propose the PDF file at path for when the user chooses
  // to print to a file, whatever printer it proposes.
  void ProposeFile(const std::string& path);

  // After Run: the file printed to, or "" when printed on a printer. The
  // file is private to the user, as the pages may hold secrets.
  const std::string& PrintedFile() const { return printed_file_; }

  // Shows the print dialog over parent and prints as the user chooses.
  // True when printed, false when the user cancelled. Throws
  // std::runtime_error with GTK's words when printing fails, and rethrows
  // what begin or draw_page threw (which cancels the printing).
  bool Run(GtkWindow* parent);

 private:
  static void OnBeginPrint(GtkPrintOperation* operation,
                           GtkPrintContext* context, gpointer self);
  static void OnDrawPage(GtkPrintOperation* operation, GtkPrintContext* context,
                         gint page, gpointer self);
  // Runs step; an error it throws cancels operation and is kept.
  template <typename Step>
  void Guarded(GtkPrintOperation* operation, Step step);

  Begin begin_;
  DrawPage draw_page_;
  std::string paper_name_;
  double paper_width_ = 0, paper_height_ = 0;
  std::string print_to_file_;
  std::string proposed_file_;
  std::string printed_file_;
  std::exception_ptr error_;
};

}  // namespace frostle

#endif  // FROSTLE_UI_PRINT_OPERATION_H_

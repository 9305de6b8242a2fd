// SPDX-License-Identifier: MIT
#include "ui/application.h"

#include <cstdio>

#include "ui/gtk_ptr.h"
#include "ui/icon_file.h"
#include "ui/pixbuf.h"
#include "ui/resource_list.h"

namespace frostle {
namespace {

// Every image of an icon file, for the window manager to pick sizes from.
GList* LoadIconList(std::string_view icon_file) {
  GList* list = nullptr;
  for (const IconImage& image : SplitIconFile(icon_file)) {
    list =
        g_list_append(list, DecodeImage(image.as_icon_file, "ico").release());
  }
  return list;
}

}  // namespace

Application& Application::Instance() {
  static Application application;
  return application;
}

void Application::Initialize(int* argc, char*** argv) {
  gtk_init(argc, argv);
  initialized_ = true;
  terminated_ = false;
  GList* icons = LoadIconList(FindResource("MAINICON", "ICO"));
  gtk_window_set_default_icon_list(icons);
  g_list_free_full(icons, g_object_unref);
}

void Application::Run() {
  if (MainForm() == nullptr || terminated_) return;
  MainForm()->Show();
  gtk_main();
}

void Application::Terminate() {
  terminated_ = true;
  for (GtkDialog* dialog : running_dialogs_) {
    gtk_dialog_response(dialog, GTK_RESPONSE_NONE);
  }
  if (gtk_main_level() > 0) gtk_main_quit();
}

int Application::RunModal(GtkDialog* dialog) {
  if (terminated_) return GTK_RESPONSE_NONE;
  running_dialogs_.push_back(dialog);
  const int response = gtk_dialog_run(dialog);
  std::erase(running_dialogs_, dialog);
  return terminated_ ? GTK_RESPONSE_NONE : response;
}

void Application::DestroyForms() {
  while (!forms_.empty()) forms_.pop_back();
}

void Application::HandleException(const std::exception& error) {
  if (error_handler_) {
    error_handler_(error);
  } else {
    std::fprintf(stderr, "%s\n", error.what());
  }
}

}  // namespace frostle

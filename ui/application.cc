// SPDX-License-Identifier: MIT
#include "ui/application.h"

#include <cstdio>
#include <cstdlib>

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
    list = g_list_append(
        list, PixbufFromBitmap(DecodeIconBitmap(image.bitmap())).release());
  }
  return list;
}

// What --version prints, for the option's callback.
const std::string* version_text = nullptr;

gboolean PrintVersion(const gchar*, const gchar*, gpointer, GError**) {
  std::fputs(version_text->c_str(), stdout);
  std::exit(0);
}

// Takes GTK's options and --help and --version off the command line, as
// gtk_init would, but without opening the display: --help and --version
// must work where there is none. --help names arguments after the options.
void ParseCommandLine(int* argc, char*** argv, const std::string& version,
                      const std::string& arguments) {
  GOptionContext* context =
      g_option_context_new(arguments.empty() ? nullptr : arguments.c_str());
  g_option_context_set_ignore_unknown_options(context, TRUE);
  // GTK's group as the main one, so that --help lists its options.
  GOptionGroup* gtk_options = gtk_get_option_group(FALSE);
  version_text = &version;
  const GOptionEntry entries[] = {
      {"version", 0, G_OPTION_FLAG_NO_ARG, G_OPTION_ARG_CALLBACK,
       reinterpret_cast<gpointer>(PrintVersion), "Show the version and exit",
       nullptr},
      {}};
  if (!version.empty()) g_option_group_add_entries(gtk_options, entries);
  g_option_context_set_main_group(context, gtk_options);
  GError* error = nullptr;
  // Without unknown options, only a malformed GTK option can fail; GTK's
  // own start-up ignores that too.
  if (!g_option_context_parse(context, argc, argv, &error)) {
    g_warning("%s", error->message);
    g_error_free(error);
  }
  g_option_context_free(context);
}

}  // namespace

Application& Application::Instance() {
  static Application application;
  return application;
}

void Application::Initialize(int* argc, char*** argv) {
  if (argc != nullptr && argv != nullptr) {
    ParseCommandLine(argc, argv, version_text_, arguments_);
  }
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

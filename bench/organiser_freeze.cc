// SPDX-License-Identifier: MIT
// How long the organiser's window stops answering while it draws, saves the
// party, the pairs, the slips and the slip pages, and updates the draw, for
// a party of 10,000 names in households of four: the longest gap between
// ticks of a 1 ms probe of high priority on its main loop, and how long
// each step took. The goal: no gap over 50 ms. Runs the window in this
// process, on an Xvfb of its own.
#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "organiser/organiser_window.h"
#include "testing/test_util.h"
#include "testing/virtual_display.h"
#include "ui/application.h"
#include "ui/resource_list.h"

namespace frostle {
namespace {

constexpr int kNames = 10'000;
constexpr double kGoalMs = 50;

// The longest gap between the probe's ticks since Reset().
struct Probe {
  gint64 last = g_get_monotonic_time();
  gint64 longest = 0;
  void Reset() {
    last = g_get_monotonic_time();
    longest = 0;
  }
  static int Tick(void* data) {
    auto& probe = *static_cast<Probe*>(data);
    const gint64 now = g_get_monotonic_time();
    probe.longest = std::max(probe.longest, now - probe.last);
    probe.last = now;
    return G_SOURCE_CONTINUE;
  }
};

// The widget under root that the window's description names name.
GtkWidget* Named(GtkWidget* root, const char* name) {
  const char* own = gtk_buildable_get_name(GTK_BUILDABLE(root));
  if (own && std::string(own) == name) return root;
  if (!GTK_IS_CONTAINER(root)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(root));
  GtkWidget* found = nullptr;
  for (GList* child = children; child && !found; child = child->next) {
    found = Named(GTK_WIDGET(child->data), name);
  }
  g_list_free(children);
  return found;
}

// Answers each file dialog that opens with its proposal, or with the file
// open_path for a dialog that opens a file, once the dialog holds it.
int AnswerDialogs(void* open_path) {
  GList* windows = gtk_window_list_toplevels();
  for (GList* window = windows; window; window = window->next) {
    if (!GTK_IS_FILE_CHOOSER_DIALOG(window->data) ||
        !gtk_widget_get_visible(GTK_WIDGET(window->data))) {
      continue;
    }
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(window->data);
    if (gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_OPEN) {
      gchar* chosen = gtk_file_chooser_get_filename(chooser);
      const bool ready =
          chosen && std::string(chosen) == static_cast<const char*>(open_path);
      g_free(chosen);
      if (!ready) {
        gtk_file_chooser_set_filename(chooser,
                                      static_cast<const char*>(open_path));
        continue;
      }
    }
    gtk_dialog_response(GTK_DIALOG(window->data), GTK_RESPONSE_ACCEPT);
  }
  g_list_free(windows);
  return G_SOURCE_CONTINUE;
}

// Clicks button and runs the main loop until the work it starts has ended:
// prints the longest gap, and whether it meets the goal.
bool Step(const char* what, GtkWidget* window, const char* button,
          Probe& probe) {
  GtkWidget* people = Named(window, "LstPeople");
  while (!gtk_widget_is_sensitive(Named(window, button))) {
    g_main_context_iteration(nullptr, TRUE);
  }
  const gint64 begin = g_get_monotonic_time();
  probe.Reset();
  gtk_button_clicked(GTK_BUTTON(Named(window, button)));
  while (!gtk_widget_is_sensitive(people)) {
    g_main_context_iteration(nullptr, TRUE);
  }
  const double longest = double(probe.longest) / 1000;
  std::printf("%-28s took %7.0f ms; longest gap %6.1f ms %s\n", what,
              double(g_get_monotonic_time() - begin) / 1000, longest,
              longest <= kGoalMs ? "" : "(over the goal)");
  return longest <= kGoalMs;
}

// Writes the party: names 1 to kNames but the last, in households of four,
// and an earlier draw of all of them, each giving to the one four on.
void WriteParty(const TempDir& dir) {
  std::ofstream names(dir / "party.txt"),
      households(dir / "households-party.txt"), earlier(dir / "earlier.txt");
  earlier << "Sender\tReceiver\n";
  for (int i = 0; i < kNames; ++i) {
    const std::string name = "Guest " + std::to_string(i + 1);
    earlier << name << "\tGuest " << (i + 4) % kNames + 1 << '\n';
    if (i + 1 == kNames) break;
    names << name << '\n';
    households << name << (i % 4 == 3 || i + 2 == kNames ? '\n' : '\t');
  }
}

int Run() {
  const VirtualDisplay display;
  g_setenv("DISPLAY", display.name().c_str(), TRUE);
  const TempDir dir;
  g_setenv("HOME", dir.path().c_str(), TRUE);
  g_mkdir_with_parents((dir / ".local/share").c_str(), 0700);
  WriteParty(dir);
  Application& application = Application::Instance();
  RegisterResource("MAINICON", "ICO", "/org/frostle/Organiser/frostle-it.ico");
  RegisterOrganiserWindow();
  application.Initialize(nullptr, nullptr);
  auto& form = application.CreateForm<OrganiserWindow>();
  form.OpenFile(dir / "party.txt");
  form.Show();
  Probe probe;
  g_timeout_add_full(G_PRIORITY_HIGH, 1, Probe::Tick, &probe, nullptr);
  std::string earlier = dir / "earlier.txt";
  g_timeout_add(10, AnswerDialogs, earlier.data());
  GtkWidget* window = GTK_WIDGET(form.Window());
  bool met = Step("Draw", window, "BtnDraw", probe);
  met &= Step("Save the party", window, "BtnSave", probe);
  met &= Step("Save the pairs", window, "BtnSavePairs", probe);
  met &= Step("Save the slips", window, "BtnSaveSlips", probe);
  met &= Step("Save the slip pages (PDF)", window, "BtnSavePdf", probe);
  met &= Step("Update", window, "BtnUpdate", probe);
  application.DestroyForms();
  return met ? 0 : 1;
}

}  // namespace
}  // namespace frostle

int main() { return frostle::Run(); }

// SPDX-License-Identifier: MIT
#include "ui/form.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "app/main_window.h"

namespace frostle {
namespace {

// A form built from the main window's description, to look things up in.
class Probe : public Form {
 public:
  // The base is built under the main window's own names, and the using-declaration lets the tests
  // call Find on a Probe.
  Probe() : Form("TForm1", "Form1") {}
  using Form::Find;
};

TEST(FormTest, FindChecksTheTypeOfWhatItFinds) {
  // Runs before the probe is built, in the same order as StartUp uses for TForm1.
  InitializeMainWindowUnit();
  Probe probe;
  EXPECT_NE(probe.Find<GtkButton>("BtnQuit"), nullptr);
  // A GtkLabel is also a GtkWidget, so asking for the base type succeeds.
  EXPECT_NE(probe.Find<GtkWidget>("Label1"), nullptr);
  const struct {
    std::string fault;
    // Lambdas without captures convert to this pointer, so each case can ask Find for a different
    // type.
    void (*find)(Probe&);
  } cases[] = {
      {"The window's Label1 is a GtkLabel, not a GtkButton",
       [](Probe& p) { p.Find<GtkButton>("Label1"); }},
      {"The window's EdtFile is a GtkEntry, not a GtkContainer",
       [](Probe& p) { p.Find<GtkContainer>("EdtFile"); }},
      {"The window has no BtnHelp",
       [](Probe& p) { p.Find<GtkButton>("BtnHelp"); }},
  };
  for (const auto& c : cases) {
    try {
      c.find(probe);
      // Find reports a mismatch by throwing, so getting here is the failure.
      ADD_FAILURE() << "found: " << c.fault;
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(error.what(), c.fault);
    }
  }
  FinalizeMainWindowUnit();
}

}  // namespace
}  // namespace frostle

// SPDX-License-Identifier: MIT
#include "ui/application.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "testing/gui_test_util.h"
#include "ui/gtk_ptr.h"
#include "ui/resource_list.h"

namespace frostle {
namespace {

class RunModalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterResource("MAINICON", "ICO",
                     "/org/frostle/FrostleIt2/frostle-it.ico");
    Application::Instance().Initialize(nullptr, nullptr);
  }

  // A dialog of its own, destroyed with the test.
  GtkDialog* NewDialog() {
    dialog_ =
        gtk_dialog_new_with_buttons("Question", nullptr, GTK_DIALOG_MODAL,
                                    GTK_STOCK_OK, GTK_RESPONSE_OK, nullptr);
    return GTK_DIALOG(dialog_);
  }

  void TearDown() override {
    if (dialog_ != nullptr) gtk_widget_destroy(dialog_);
    FlushEvents();
  }

 private:
  GtkWidget* dialog_ = nullptr;
};

TEST_F(RunModalTest, GivesTheAnswerOfTheUser) {
  DialogAnswerer answerer({Respond(GTK_RESPONSE_OK)});
  EXPECT_EQ(Application::Instance().RunModal(NewDialog()), GTK_RESPONSE_OK);
}

// An answer whose handling requests termination (a handler of the
// dialog's own, say) is no answer: the caller must not act on it.
TEST_F(RunModalTest, AnswersNothingOnceTerminationIsRequested) {
  GtkDialog* dialog = NewDialog();
  g_signal_connect(dialog, "response",
                   G_CALLBACK(+[](GtkDialog*, int response, gpointer) {
                     if (response == GTK_RESPONSE_OK) {
                       Application::Instance().Terminate();
                     }
                   }),
                   nullptr);
  DialogAnswerer answerer({Respond(GTK_RESPONSE_OK)});
  EXPECT_EQ(Application::Instance().RunModal(dialog), GTK_RESPONSE_NONE);
}

TEST_F(RunModalTest, ShowsNoDialogAfterTermination) {
  Application::Instance().Terminate();
  DialogAnswerer no_dialog({});
  EXPECT_EQ(Application::Instance().RunModal(NewDialog()), GTK_RESPONSE_NONE);
}

}  // namespace
}  // namespace frostle

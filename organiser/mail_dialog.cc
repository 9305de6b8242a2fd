// SPDX-License-Identifier: MIT
#include "organiser/mail_dialog.h"

#include <memory>
#include <mutex>

#include "draw/io_error.h"
#include "mail/sent_record.h"
#include "organiser/background_task.h"
#include "organiser/mail_form.h"
#include "organiser/mail_letters.h"
#include "organiser/mail_results.h"
#include "organiser/party.h"
#include "ui/application.h"
#include "ui/display_text.h"
#include "ui/message_box.h"

namespace frostle {
namespace {

// Runs the modal dialog that mails the slips of a draw. MailTheSlips builds the job and the
// dialog, then blocks in Run until the dialog is closed. Edits in the form pass through
// FormChanged to the host's settings and the preview. A click passes through OnClicked to
// TestClick or SendClick, which check Ready, gather what the work needs from the fields and give
// it to Start; the work hands back a function that shows the outcome. The run and the dialog share
// the progress text in RunProgress, under its mutex.
constexpr char kCaption[] = "Send Slips by E-mail";

// How far a run is, told by its thread and shown by the main loop.
struct RunProgress {
  // Guards text, which Start and the run write and ShowProgress reads.
  std::mutex mutex;
  std::string text;
};

// What the dialog sends: the letters of a draw whose pairs are saved in a
// results file, the record of the letters sent being beside it.
struct MailJob {
  std::vector<RunLetter> letters;
  std::string results_path;
  std::string note;  // the note on the slips
  Paper paper;       // of the slips attached
};

// The dialog that sends a job's letters.
class MailDialog {
 public:
  MailDialog(GtkWindow* parent, const MailJob& job, MailSettings& mail,
             std::function<void()> changed);
  MailDialog(const MailDialog&) = delete;
  MailDialog& operator=(const MailDialog&) = delete;
  // The list lets go of its view before the dialog destroys it.
  ~MailDialog() {
    results_.reset();
    gtk_widget_destroy(dialog_);
  }

  // Runs the dialog until it is closed; a run that goes on is cancelled.
  void Run();

 private:
  using Member = void (MailDialog::*)();
  struct Binding {
    // A signal handler gets a single pointer, so the dialog and the method to call on it travel
    // together in one Binding.
    MailDialog* dialog;
    Member member;
  };
  GtkWidget* Button(const char* label, Member member);
  static void OnClicked(GtkButton*, gpointer binding);
  GtkWidget* Body();

  // Takes the settings as the fields show them.
  void FormChanged();
  void ShowPreview();
  // The giver whose letter the preview and the test show: the first with
  // an address.
  const Letter& Sample() const;
  LetterFrame Frame() const;
  // Says in a box why nothing can be sent yet: false then.
  bool Ready();
  void TestClick();
  void SendClick();
  void CancelClick() { task_.Cancel(); }
  bool Start(const std::string& what, BackgroundTask::Work work);
  void ShowProgress(double fraction);
  void SetBusy(bool busy);

  // Held by reference, like mail_: both must outlive the dialog.
  const MailJob& job_;
  MailSettings& mail_;
  std::function<void()> changed_;
  GtkWidget* dialog_;
  MailForm form_;
  std::vector<std::unique_ptr<Binding>> bindings_;
  GtkTextBuffer* preview_ = nullptr;
  GtkWidget* test_ = nullptr;
  GtkWidget* send_ = nullptr;
  GtkProgressBar* progress_ = nullptr;
  GtkWidget* cancel_ = nullptr;
  // Made with the members, since Body, called from the constructor, already packs its widget.
  std::unique_ptr<MailResults> results_ = std::make_unique<MailResults>();
  std::shared_ptr<RunProgress> told_ = std::make_shared<RunProgress>();
  // Last, so that a run ends before what it reports to.
  BackgroundTask task_;
};

MailDialog::MailDialog(GtkWindow* parent, const MailJob& job,
                       MailSettings& mail, std::function<void()> changed)
    : job_(job),
      mail_(mail),
      changed_(std::move(changed)),
      dialog_(gtk_dialog_new_with_buttons(
          kCaption, parent,
          static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL |
                                      GTK_DIALOG_DESTROY_WITH_PARENT),
          GTK_STOCK_CLOSE, GTK_RESPONSE_CLOSE, nullptr)),
      form_([this] { FormChanged(); }),
      task_([this](double fraction) { ShowProgress(fraction); },
            [this] { SetBusy(false); }) {
  // The form's entries activate the default button, so Enter in one of them closes the dialog
  // rather than sending anything.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog_), GTK_RESPONSE_CLOSE);
  // Wide enough for a server's reason beside the giver and address.
  gtk_window_set_default_size(GTK_WINDOW(dialog_), 680, -1);
  // Body comes first because it sets preview_, which ShowPreview fills. Show does not report the
  // changes it makes itself, so the first preview is asked for here.
  Pack(gtk_dialog_get_content_area(GTK_DIALOG(dialog_)), Body(), true);
  form_.Show(mail_);
  ShowPreview();
}

GtkWidget* MailDialog::Button(const char* label, Member member) {
  GtkWidget* button = gtk_button_new_with_mnemonic(label);
  // Each Binding is allocated on its own, so the address given to GTK stays good when the vector
  // grows with the next button.
  bindings_.push_back(std::make_unique<Binding>(Binding{this, member}));
  g_signal_connect(button, "clicked", G_CALLBACK(OnClicked),
                   bindings_.back().get());
  return button;
}

void MailDialog::OnClicked(GtkButton*, gpointer binding) {
  const auto* bound = static_cast<Binding*>(binding);
  Dispatch([bound] { (bound->dialog->*bound->member)(); });
}

GtkWidget* MailDialog::Body() {
  GtkWidget* body = gtk_vbox_new(FALSE, 6);
  gtk_container_set_border_width(GTK_CONTAINER(body), 12);
  Pack(body, form_.widget());
  GtkWidget* preview = gtk_text_view_new();
  gtk_text_view_set_editable(GTK_TEXT_VIEW(preview), FALSE);
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(preview), GTK_WRAP_WORD);
  // The buffer belongs to the text view and no reference is taken, so preview_ is good as long as
  // the view lives.
  preview_ = gtk_text_view_get_buffer(GTK_TEXT_VIEW(preview));
  Pack(body,
       Caption("Pre_view of a letter (whom they give to is hidden):", preview));
  Pack(body, Scrolled(preview, 150), true);
  GtkWidget* buttons = gtk_hbutton_box_new();
  gtk_button_box_set_layout(GTK_BUTTON_BOX(buttons), GTK_BUTTONBOX_START);
  gtk_box_set_spacing(GTK_BOX(buttons), 6);
  test_ = Button("Send a _Test to Myself", &MailDialog::TestClick);
  send_ = Button("Send the S_lips", &MailDialog::SendClick);
  Pack(buttons, test_);
  Pack(buttons, send_);
  Pack(body, buttons);
  GtkWidget* working = gtk_hbox_new(FALSE, 6);
  progress_ = GTK_PROGRESS_BAR(gtk_progress_bar_new());
  gtk_progress_bar_set_fraction(progress_, 0);
  cancel_ = Button("_Cancel Sending", &MailDialog::CancelClick);
  Pack(working, GTK_WIDGET(progress_), true);
  Pack(working, cancel_);
  Pack(body, working);
  Pack(body, results_->widget(), true);
  gtk_widget_show_all(body);
  // Hidden after gtk_widget_show_all, which would show them again; SetBusy brings them out for a
  // run.
  gtk_widget_hide(GTK_WIDGET(progress_));
  gtk_widget_hide(cancel_);
  return body;
}

const Letter& MailDialog::Sample() const {
  for (const RunLetter& run : job_.letters) {
    if (!run.letter.address.empty()) return run.letter;
  }
  // With no address in the job the first letter stands in. There must be at least one letter, as
  // front() on an empty list is undefined.
  return job_.letters.front().letter;
}

LetterFrame MailDialog::Frame() const {
  return FrameOf(form_.Settings(), job_.note, job_.paper);
}

void MailDialog::FormChanged() {
  // The host's settings are replaced before changed_ is called, so whoever is told already finds
  // the new values. A signal that leaves the settings equal tells nobody.
  if (MailSettings now = form_.Settings(); now != mail_) {
    mail_ = std::move(now);
    changed_();
  }
  ShowPreview();
}

void MailDialog::ShowPreview() {
  const std::string text = Preview(Sample(), Frame());
  gtk_text_buffer_set_text(preview_, DisplayText(text).c_str(), -1);
}

bool MailDialog::Ready() {
  std::string why = form_.Problem();
  // The password is kept or forgotten only once the form has no problem, for a test as well as for
  // the real run. A keyring that fails stops the sending, with its reason in the box.
  if (why.empty()) why = form_.RememberPassword();
  if (why.empty()) return true;
  RunMessageBox(GTK_WINDOW(dialog_), why, kCaption, BoxIcon::Warning,
                BoxButtons::Ok);
  return false;
}

bool MailDialog::Start(const std::string& what, BackgroundTask::Work work) {
  // When the task does not take the work, the text and the state of the buttons are left alone.
  if (!task_.Start(std::move(work))) return false;
  {
    const std::lock_guard lock(told_->mutex);
    told_->text = what;
  }
  SetBusy(true);
  // A negative fraction makes the bar pulse, as nothing is known yet of how far the run is.
  ShowProgress(-1);
  return true;
}

void MailDialog::TestClick() {
  if (!Ready()) return;
  const std::string to = mail_.from;
  Start("Sending a test to " + to + "...",
        [this, sender = std::shared_ptr<MailSender>(form_.Sender()),
         letter = Sample(), frame = Frame(),
         to](BackgroundTask::Control&) -> BackgroundTask::Finish {
          const Delivery delivery = SendSample(letter, frame, *sender);
          // The box is left to the returned function, which holds its own copies of the delivery
          // and the address.
          return [this, delivery, to] {
            // Every outcome but kSent is shown as a failure, with the delivery's reason.
            const bool sent = delivery.outcome == Delivery::Outcome::kSent;
            RunMessageBox(
                GTK_WINDOW(dialog_),
                sent ? "A sample letter went to " + to + "."
                     : "No sample went to " + to + ": " + delivery.reason,
                kCaption, sent ? BoxIcon::Information : BoxIcon::Warning,
                BoxButtons::Ok);
          };
        });
}

void MailDialog::SendClick() {
  if (!Ready()) return;
  Start("Sending the slips...",
        [this, sender = std::shared_ptr<MailSender>(form_.Sender()),
         frame = Frame(), told = told_](
            BackgroundTask::Control& control) -> BackgroundTask::Finish {
          MailRunHooks hooks;
          // The hook refers to the work's own control and told, so it must not be kept beyond this
          // call of the work.
          hooks.progress = [&control, &told](int64_t done, int64_t total,
                                             const std::string& giver,
                                             const Delivery&) {
            {
              const std::lock_guard lock(told->mutex);
              // With done 3 and total 12 the text is "3 of 12 done: " and the giver.
              told->text = std::to_string(done) + " of " +
                           std::to_string(total) + " done: " + giver;
            }
            // Called after the lock is released: ShowProgress takes the same mutex, which is not
            // recursive. The text is set first, so the report finds it up to date.
            control.Report(done, total);
          };
          hooks.cancelled = [&control] { return control.Cancelled(); };
          try {
            const MailRunResult result =
                SendLetters(job_.letters, frame, *sender,
                            SentRecordPathFor(job_.results_path), hooks);
            return [this, result] { results_->Show(job_.letters, result); };
          } catch (const IoError& error) {
            // The reason is put into words now, since error is gone once the catch block ends.
            return [this, why = Describe(error)] {
              RunMessageBox(GTK_WINDOW(dialog_), why, kCaption,
                            BoxIcon::Warning, BoxButtons::Ok);
            };
          }
        });
}

void MailDialog::ShowProgress(double fraction) {
  if (fraction < 0) {
    gtk_progress_bar_pulse(progress_);
  } else {
    gtk_progress_bar_set_fraction(progress_, fraction);
  }
  const std::lock_guard lock(told_->mutex);
  // Copied under the lock, as the run may be writing the next giver's line.
  const std::string text = DisplayText(told_->text);
  gtk_progress_bar_set_text(progress_, text.c_str());
  // Screen readers read it as the bar's name.
  atk_object_set_name(gtk_widget_get_accessible(GTK_WIDGET(progress_)),
                      text.c_str());
}

void MailDialog::SetBusy(bool busy) {
  // The fields and both send buttons are shut during a run, so the settings stay as they were when
  // it began and no second run is asked for. Start calls this with true, the task's second
  // callback with false.
  gtk_widget_set_sensitive(form_.widget(), !busy);
  gtk_widget_set_sensitive(test_, !busy);
  gtk_widget_set_sensitive(send_, !busy);
  gtk_progress_bar_set_fraction(progress_, 0);
  gtk_widget_set_visible(GTK_WIDGET(progress_), busy);
  gtk_widget_set_visible(cancel_, busy);
}

void MailDialog::Run() {
  Application::Instance().RunModal(GTK_DIALOG(dialog_));
  if (task_.Running()) {
    // Closing the dialog does not end a run by itself. The work uses this dialog and its job, so
    // it is told to stop and waited for before either can be destroyed.
    task_.Cancel();
    task_.Wait();
  }
}

}  // namespace

void MailTheSlips(DrawHost& host, const DrawnParty& drawn,
                  const std::string& results_path, const std::string& note,
                  const Paper& paper) {
  const MailDetails details = DetailsOf(host.HostParty());
  // Declared before the dialog, which refers to it, and so destroyed after it.
  const MailJob job{LettersOf(drawn, details), results_path, note, paper};
  MailDialog dialog(host.HostWindow(), job, host.HostMail(),
                    [&host] { host.MailChanged(); });
  dialog.Run();
}

}  // namespace frostle

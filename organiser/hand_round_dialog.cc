// SPDX-License-Identifier: MIT
#include "organiser/hand_round_dialog.h"

#include <memory>
#include <optional>
#include <string>

#include "ui/application.h"
#include "ui/display_text.h"
#include "ui/gtk_ptr.h"
#include "ui/list_view.h"
#include "ui/message_box.h"

namespace frostle {
namespace {

// Shows a modal dialog that switches between two panes: the list of givers and the slip of one of
// them. Pick takes the selected giver through a question, marks them in the HandRound and has Show
// fill the slip; Done empties the slip and brings the list back. Rows are appended in the order of
// the round, so a row number is also the giver's index there. The marks live in the caller's round
// and outlast the dialog.
constexpr char kCaption[] = "Hand Round";

// Lets a unique_ptr own the dialog; destroying it takes the widgets packed inside along, so the
// plain pointers to them are not freed one by one.
struct WidgetDestroy {
  void operator()(GtkWidget* widget) const { gtk_widget_destroy(widget); }
};

// text with its underscores doubled, to stand in a label with a mnemonic.
std::string Literally(const std::string& text) {
  std::string escaped;
  // In a mnemonic label "a_b" would show as "ab" with b as the access key; "a__b" shows as "a_b".
  for (char c : text) escaped += c == '_' ? "__" : std::string(1, c);
  return escaped;
}

// A button labelled with a mnemonic, which calls member of dialog when
// clicked.
template <typename T>
GtkWidget* Button(const char* label, T* dialog, void (T::*member)()) {
  GtkWidget* button = gtk_button_new_with_mnemonic(label);
  struct Call {
    T* dialog;
    void (T::*member)();
  };
  // The closure owns the Call: GLib runs the delete function when the handler goes, so the Call
  // lasts as long as clicks can arrive. The dialog itself is only pointed to and must outlive the
  // button's clicks.
  g_signal_connect_data(
      button, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) {
        Dispatch([data] {
          const auto* call = static_cast<Call*>(data);
          (call->dialog->*call->member)();
        });
      }),
      new Call{dialog, member},
      [](gpointer data, GClosure*) { delete static_cast<Call*>(data); },
      GConnectFlags(0));
  return button;
}

// The dialog of one hand round: the givers to pick from, or one giver's
// receivers.
class HandRoundDialog {
 public:
  HandRoundDialog(GtkWindow* parent, HandRound& round, const Wishes& wishes);
  HandRoundDialog(const HandRoundDialog&) = delete;
  HandRoundDialog& operator=(const HandRoundDialog&) = delete;
  // Clears what shows before the dialog goes.
  ~HandRoundDialog() { Done(); }

  // Runs the dialog until it is closed.
  void Run() { Application::Instance().RunModal(GTK_DIALOG(dialog_.get())); }

  void Pick();
  void Done();
  void LetLookAgain();

 private:
  GtkWidget* MakeChoosing();
  GtkWidget* MakeSlip();
  // The giver selected, if any.
  std::optional<size_t> Chosen() const;
  // Offers what suits the giver selected.
  void ChoiceChanged();
  // Asks whether the one at the screen is giver: true when they say so.
  bool Confirmed(size_t giver);
  void Show(size_t giver, const std::vector<std::string>& receivers);
  void MarkLooked(size_t giver);

  // Held by reference, as is wishes_, so both must outlive the dialog.
  HandRound& round_;
  const Wishes& wishes_;
  // First, so that it goes last: the parts below belong to it.
  std::unique_ptr<GtkWidget, WidgetDestroy> dialog_;
  GtkWidget* choosing_;  // the givers, and what to do with one
  GtkWidget* slip_;      // whom one giver gives to
  std::unique_ptr<ListView> givers_;
  GtkWidget* pick_;
  GtkWidget* again_;
  GtkLabel* whom_;
  GtkLabel* receivers_;
  GtkWidget* done_;
};

HandRoundDialog::HandRoundDialog(GtkWindow* parent, HandRound& round,
                                 const Wishes& wishes)
    : round_(round),
      wishes_(wishes),
      dialog_(gtk_dialog_new_with_buttons("Hand Round the Slips", parent,
                                          GTK_DIALOG_MODAL, GTK_STOCK_CLOSE,
                                          GTK_RESPONSE_CLOSE, nullptr)) {
  GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog_.get()));
  // The two Make functions set givers_, pick_, again_, whom_, receivers_ and done_, which hold
  // nothing usable before; the focus and ChoiceChanged below rely on them.
  choosing_ = MakeChoosing();
  slip_ = MakeSlip();
  gtk_box_pack_start(GTK_BOX(content), choosing_, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(content), slip_, TRUE, TRUE, 0);
  gtk_widget_show_all(choosing_);
  gtk_widget_show_all(slip_);
  // Hidden only after show_all has made its children visible, so Show needs to show no more than
  // the box itself.
  gtk_widget_hide(slip_);
  gtk_window_set_default_size(GTK_WINDOW(dialog_.get()), 420, 360);
  gtk_widget_grab_focus(GTK_WIDGET(givers_->widget()));
  // Sets the buttons for the selection at the start and gives again_ its label, which MakeChoosing
  // leaves empty.
  ChoiceChanged();
}

GtkWidget* HandRoundDialog::MakeChoosing() {
  GtkWidget* box = gtk_vbox_new(FALSE, 6);
  gtk_container_set_border_width(GTK_CONTAINER(box), 12);
  GtkWidget* intro = gtk_label_new_with_mnemonic(
      "Hand the computer to each person in turn: they pick their _name, "
      "see whom they give to, and press Done before handing it on.");
  gtk_label_set_line_wrap(GTK_LABEL(intro), TRUE);
  gtk_misc_set_alignment(GTK_MISC(intro), 0, 0.5);
  gtk_box_pack_start(GTK_BOX(box), intro, FALSE, TRUE, 0);
  GtkWidget* view = gtk_tree_view_new();
  // The underscore in the intro's "_name" thereby moves the focus to the list.
  gtk_label_set_mnemonic_widget(GTK_LABEL(intro), view);
  atk_object_set_name(gtk_widget_get_accessible(view), "Givers");
  givers_ = std::make_unique<ListView>(GTK_TREE_VIEW(view), 2);
  givers_->AddTextColumn("Giver", 0);
  givers_->AddTextColumn("Looked", 1);
  // A round opened a second time starts with the marks it already has.
  for (size_t giver = 0; giver < round_.size(); ++giver) {
    givers_->Append({DisplayText(round_.Giver(giver)),
                     round_.Looked(giver) ? "Looked" : ""});
  }
  // Pick reads the selection itself, so the row passed in is not used.
  givers_->OnActivated([this](size_t) { Pick(); });
  g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), "changed",
                   G_CALLBACK(+[](GtkTreeSelection*, gpointer self) {
                     Dispatch([self] {
                       static_cast<HandRoundDialog*>(self)->ChoiceChanged();
                     });
                   }),
                   this);
  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled),
                                 GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled),
                                      GTK_SHADOW_IN);
  gtk_container_add(GTK_CONTAINER(scrolled), view);
  gtk_box_pack_start(GTK_BOX(box), scrolled, TRUE, TRUE, 0);
  GtkWidget* buttons = gtk_hbutton_box_new();
  gtk_button_box_set_layout(GTK_BUTTON_BOX(buttons), GTK_BUTTONBOX_START);
  gtk_box_set_spacing(GTK_BOX(buttons), 6);
  pick_ = Button("_This Is Me...", this, &HandRoundDialog::Pick);
  again_ = Button("", this, &HandRoundDialog::LetLookAgain);
  gtk_container_add(GTK_CONTAINER(buttons), pick_);
  gtk_container_add(GTK_CONTAINER(buttons), again_);
  gtk_box_pack_start(GTK_BOX(box), buttons, FALSE, TRUE, 0);
  return box;
}

GtkWidget* HandRoundDialog::MakeSlip() {
  GtkWidget* box = gtk_vbox_new(FALSE, 12);
  gtk_container_set_border_width(GTK_CONTAINER(box), 12);
  whom_ = GTK_LABEL(gtk_label_new(""));
  receivers_ = GTK_LABEL(gtk_label_new(""));
  gtk_label_set_line_wrap(whom_, TRUE);
  gtk_label_set_line_wrap(receivers_, TRUE);
  gtk_label_set_justify(receivers_, GTK_JUSTIFY_CENTER);
  gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(whom_), FALSE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(receivers_), TRUE, TRUE, 0);
  GtkWidget* buttons = gtk_hbutton_box_new();
  done_ = Button("_Done", this, &HandRoundDialog::Done);
  gtk_container_add(GTK_CONTAINER(buttons), done_);
  gtk_box_pack_start(GTK_BOX(box), buttons, FALSE, TRUE, 0);
  return box;
}

std::optional<size_t> HandRoundDialog::Chosen() const {
  const std::vector<size_t> rows = givers_->Selected();
  if (rows.empty()) return std::nullopt;
  return rows.front();
}

// Works everything out afresh from the selection and the round, so extra "changed" signals do no
// harm. It must also run after a giver's mark changes, since no signal tells of that: MarkLooked
// and LetLookAgain call it for this.
void HandRoundDialog::ChoiceChanged() {
  const std::optional<size_t> giver = Chosen();
  gtk_widget_set_sensitive(pick_, giver.has_value());
  gtk_widget_set_sensitive(again_, giver && round_.Looked(*giver));
  // For "Jo_Ann" the label is "_Let Jo__Ann Look Again...", shown as "Let Jo_Ann Look Again..."
  // with L as the access key. With nobody selected it reads "Let Them Look Again...".
  const std::string who =
      giver ? Literally(DisplayText(round_.Giver(*giver))) : "Them";
  gtk_button_set_label(GTK_BUTTON(again_),
                       ("_Let " + who + " Look Again...").c_str());
}

// Names only the giver, never the receiver, since somebody else may still be at the screen.
bool HandRoundDialog::Confirmed(size_t giver) {
  const std::string name = DisplayText(round_.Giver(giver));
  return RunMessageBox(GTK_WINDOW(dialog_.get()),
                       "Are you " + name + "?\n\nOnly " + name +
                           " should look at the screen now.",
                       kCaption, BoxIcon::Information, BoxButtons::OkCancel);
}

// Cancelling the question leaves the round untouched, so the giver can pick their name again
// later.
void HandRoundDialog::Pick() {
  const std::optional<size_t> giver = Chosen();
  if (!giver) return;
  // Look returns nothing for a giver who has looked, so this check is also what allows *receivers
  // to be used below without a test.
  if (round_.Looked(*giver)) {
    RunMessageBox(GTK_WINDOW(dialog_.get()),
                  DisplayText(round_.Giver(*giver)) +
                      " has seen whom they give to already. Only the "
                      "organiser can let them look again.",
                  kCaption, BoxIcon::Warning, BoxButtons::Ok);
    return;
  }
  if (!Confirmed(*giver)) return;
  // Counted as looked before anything shows.
  const auto receivers = round_.Look(*giver);
  // Comes after Look, as ChoiceChanged reads the new mark from the round to enable the button that
  // lets them look again.
  MarkLooked(*giver);
  Show(*giver, *receivers);
}

void HandRoundDialog::Show(size_t giver,
                           const std::vector<std::string>& receivers) {
  std::string markup;
  for (const std::string& receiver : receivers) {
    // Escapes the name, as the wishes are escaped below: "Socks & tea" would otherwise be invalid
    // markup, and "A <b>book</b>" would turn bold instead of showing as typed.
    const GCharPtr name(g_markup_printf_escaped(
        "<span size=\"xx-large\" weight=\"bold\">%s</span>",
        DisplayText(receiver).c_str()));
    // The first receiver gets no separator; each later one follows an empty line.
    markup += (markup.empty() ? "" : "\n\n") + std::string(name.get());
    // Looked up by the name as the round holds it, not by its display form, which may differ.
    const std::string wishes = wishes_(receiver);
    if (wishes.empty()) continue;
    const GCharPtr wished(
        g_markup_printf_escaped("\nWishes: %s", DisplayText(wishes).c_str()));
    markup += wished.get();
  }
  const std::string whom =
      DisplayText(round_.Giver(giver)) + ", you are the Secret Santa of:";
  // Set as plain text, so the giver's name needs no escaping here.
  gtk_label_set_text(whom_, whom.c_str());
  gtk_label_set_markup(receivers_, markup.c_str());
  gtk_widget_hide(choosing_);
  gtk_widget_show(slip_);
  // The list that had the focus is hidden now; with it on Done, the keyboard alone can clear the
  // slip.
  gtk_widget_grab_focus(done_);
}

// Also called by the destructor, whose body runs before any member is destroyed, so the widgets
// are still there. Calling it while the list shows only empties labels that are empty already.
void HandRoundDialog::Done() {
  // Cleared, not only hidden: nothing of the pair stays in the window.
  gtk_label_set_text(receivers_, "");
  gtk_label_set_text(whom_, "");
  gtk_widget_hide(slip_);
  gtk_widget_show(choosing_);
  gtk_widget_grab_focus(GTK_WIDGET(givers_->widget()));
}

void HandRoundDialog::LetLookAgain() {
  const std::optional<size_t> giver = Chosen();
  // Tests the same conditions that make the button insensitive, so that the call does nothing
  // without a giver who has looked.
  if (!giver || !round_.Looked(*giver)) return;
  const std::string name = DisplayText(round_.Giver(*giver));
  if (!RunMessageBox(GTK_WINDOW(dialog_.get()),
                     "Let " + name + " see whom they give to again?\n\n" +
                         "Only " + name + " should look.",
                     kCaption, BoxIcon::Warning, BoxButtons::OkCancel)) {
    return;
  }
  // The round changes first: ChoiceChanged then finds the giver unmarked and disables the button.
  // Nothing shows yet; the giver still has to pick their name and confirm it.
  round_.LetLookAgain(*giver);
  givers_->Set(*giver, 1, "");
  ChoiceChanged();
}

void HandRoundDialog::MarkLooked(size_t giver) {
  givers_->Set(giver, 1, "Looked");
  ChoiceChanged();
}

}  // namespace

void HandRoundTheSlips(GtkWindow* parent, HandRound& round,
                       const Wishes& wishes) {
  // The marks made here stay in round after the dialog is gone, which is how MayDrawAgain can
  // count them.
  HandRoundDialog dialog(parent, round, wishes);
  dialog.Run();
}

bool MayDrawAgain(GtkWindow* parent, const HandRound& round) {
  // With a count of 0 no box opens, so Told, which is empty at 0, always has a sentence to begin
  // the question, such as "1 of 4 givers has seen whom they give to."
  return round.LookedCount() == 0 ||
         RunMessageBox(parent,
                       round.Told() +
                           " A new draw gives them other receivers: what "
                           "they saw no longer holds.\n\nDraw again?",
                       "Draw Again", BoxIcon::Warning, BoxButtons::OkCancel);
}

}  // namespace frostle

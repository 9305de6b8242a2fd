// SPDX-License-Identifier: MIT
#include "organiser/mail_form.h"

#include <algorithm>

#include "mail/message.h"
#include "mail/sendmail_sender.h"
#include "mail/smtp_sender.h"
#include "organiser/mail_letters.h"
#if FROSTLE_HAVE_SECRET
#include "organiser/mail_keyring.h"
#endif

namespace frostle {
namespace {

// The choices of the security field, in the order of ServerParts::Security.
constexpr const char* kSecurities[] = {"STARTTLS (port 587)", "TLS (port 465)",
                                       "None: a server on this computer only"};

// A one-line entry whose Enter presses the dialog's default button.
GtkEntry* NewEntry() {
  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  return GTK_ENTRY(entry);
}

}  // namespace

// The initializers run in the order of the members: smtp_ must exist before sendmail_, which joins
// its radio group. The ten rows of the table are those added below, one of them present only with
// the keyring.
MailForm::MailForm(std::function<void()> changed)
    : changed_(std::move(changed)),
      table_(gtk_table_new(10, 2, FALSE)),
      smtp_(GTK_TOGGLE_BUTTON(
          gtk_radio_button_new_with_mnemonic(nullptr, "An SMTP _server"))),
      sendmail_(
          GTK_TOGGLE_BUTTON(gtk_radio_button_new_with_mnemonic_from_widget(
              GTK_RADIO_BUTTON(smtp_), "This computer's send_mail"))),
      host_(NewEntry()),
      port_(GTK_SPIN_BUTTON(gtk_spin_button_new_with_range(1, 65535, 1))),
      security_(GTK_COMBO_BOX(gtk_combo_box_text_new())),
      user_(NewEntry()),
      password_(NewEntry()),
      remember_(nullptr),
      from_(NewEntry()),
      from_name_(NewEntry()),
      attach_(GTK_TOGGLE_BUTTON(gtk_check_button_new_with_mnemonic(
          "Attach the printable _slip to each letter"))) {
  gtk_table_set_row_spacings(GTK_TABLE(table_), 6);
  gtk_table_set_col_spacings(GTK_TABLE(table_), 12);
  GtkWidget* delivery = gtk_hbox_new(FALSE, 12);
  gtk_box_pack_start(GTK_BOX(delivery), GTK_WIDGET(smtp_), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(delivery), GTK_WIDGET(sendmail_), FALSE, FALSE, 0);
  Row("Send by:", delivery);
  Row("Se_rver:", GTK_WIDGET(host_.widget()));
  Row("_Port:", GTK_WIDGET(port_));
  for (const char* security : kSecurities) {
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(security_), security);
  }
  Row("Securit_y:", GTK_WIDGET(security_));
  Row("_User:", GTK_WIDGET(user_.widget()));
  // Typed characters appear as dots; gtk_entry_get_text still gives the real text.
  gtk_entry_set_visibility(password_, FALSE);
  Row("Pass_word:", GTK_WIDGET(password_));
#if FROSTLE_HAVE_SECRET
  // Built without the keyring, remember_ stays null, which ShowDelivery checks for.
  remember_ = GTK_TOGGLE_BUTTON(gtk_check_button_new_with_mnemonic(
      "Remember the password in the _keyring"));
  Row("", GTK_WIDGET(remember_));
#endif
  Row("Sender's _address:", GTK_WIDGET(from_.widget()));
  Row("Sender's _name:", GTK_WIDGET(from_name_.widget()));
  Row("", GTK_WIDGET(attach_));
  // Of the two radio buttons only smtp_ is connected: they share a group, so either choice toggles
  // it, and one switch is told once.
  for (GtkWidget* widget :
       {GTK_WIDGET(smtp_), GTK_WIDGET(attach_), GTK_WIDGET(security_)}) {
    Connect(widget, GTK_IS_COMBO_BOX(widget) ? "changed" : "toggled");
  }
  // The password field is left out, as MailSettings does not hold the password and there is
  // nothing for changed_ to save.
  for (GtkWidget* widget :
       {GTK_WIDGET(host_.widget()), GTK_WIDGET(port_),
        GTK_WIDGET(user_.widget()), GTK_WIDGET(from_.widget()),
        GTK_WIDGET(from_name_.widget())}) {
    Connect(widget, "changed");
  }
  gtk_widget_show_all(table_);
}

GtkWidget* MailForm::Row(const char* caption, GtkWidget* field) {
  const guint row = rows_++;
  // Check buttons carry their own text, so they come with an empty caption and leave the left
  // column blank.
  if (*caption != '\0') {
    GtkWidget* label = gtk_label_new_with_mnemonic(caption);
    gtk_misc_set_alignment(GTK_MISC(label), 0, 0.5);
    // A box, here the pair of radio buttons, takes no focus itself, and each button in it has its
    // own mnemonic.
    if (!GTK_IS_BOX(field)) {
      gtk_label_set_mnemonic_widget(GTK_LABEL(label), field);
      // Screen readers name the field as the label does.
      atk_object_set_name(gtk_widget_get_accessible(field),
                          gtk_label_get_text(GTK_LABEL(label)));
    }
    gtk_table_attach(GTK_TABLE(table_), label, 0, 1, row, row + 1, GTK_FILL,
                     GTK_FILL, 0, 0);
  }
  gtk_table_attach(GTK_TABLE(table_), field, 1, 2, row, row + 1,
                   static_cast<GtkAttachOptions>(GTK_EXPAND | GTK_FILL),
                   GTK_FILL, 0, 0);
  return field;
}

void MailForm::Connect(GtkWidget* widget, const char* signal) {
  // The handlers keep a bare pointer to the form, so it must stay at one address; this is why it
  // cannot be copied.
  g_signal_connect(widget, signal, G_CALLBACK(OnChanged), this);
}

void MailForm::OnChanged(GtkWidget* widget, gpointer self) {
  auto* form = static_cast<MailForm*>(self);
  // Changes made by Show are not the user's and must not reach changed_.
  if (form->showing_) return;
  // Runs before changed_, so that the settings read there already have the proposed port. Setting
  // the port emits its own "changed", which comes through here as well.
  if (widget == GTK_WIDGET(form->security_)) form->SecurityChanged();
  if (widget == GTK_WIDGET(form->smtp_)) form->ShowDelivery();
  form->changed_();
}

int MailForm::ChosenSecurity() const {
  return gtk_combo_box_get_active(security_);
}

void MailForm::SecurityChanged() {
  const int security = ChosenSecurity();
  // Minus one means that no choice is active.
  if (security < 0) return;
  const int port = gtk_spin_button_get_value_as_int(port_);
  // shown_security_ is still the former choice here. With the ports named in kSecurities, going
  // from STARTTLS to TLS turns 587 into 465, while a port of 2525 the user typed stays.
  if (port ==
      DefaultPort(static_cast<ServerParts::Security>(shown_security_))) {
    gtk_spin_button_set_value(
        port_, DefaultPort(static_cast<ServerParts::Security>(security)));
  }
  shown_security_ = security;
}

void MailForm::ShowDelivery() {
  const bool server = gtk_toggle_button_get_active(smtp_);
  // The fields are greyed but keep their contents, so going back to the server finds them as they
  // were.
  for (GtkWidget* widget :
       {GTK_WIDGET(host_.widget()), GTK_WIDGET(port_), GTK_WIDGET(security_),
        GTK_WIDGET(user_.widget()), GTK_WIDGET(password_)}) {
    gtk_widget_set_sensitive(widget, server);
  }
  if (remember_) gtk_widget_set_sensitive(GTK_WIDGET(remember_), server);
}

void MailForm::Show(const MailSettings& mail) {
  // Set for the whole filling, since each call below may emit a signal. OnChanged then does
  // nothing, so shown_security_ and ShowDelivery are seen to by hand.
  showing_ = true;
  const ServerParts parts = SplitServer(mail.server);
  gtk_toggle_button_set_active(mail.sendmail ? sendmail_ : smtp_, TRUE);
  host_.SetText(parts.host);
  gtk_spin_button_set_value(port_, parts.port);
  shown_security_ = static_cast<int>(parts.security);
  gtk_combo_box_set_active(security_, shown_security_);
  user_.SetText(mail.user);
  from_.SetText(mail.from);
  from_name_.SetText(mail.from_name);
  gtk_toggle_button_set_active(attach_, mail.attach_slip);
#if FROSTLE_HAVE_SECRET
  // The keyring is asked only when there is a server to look under. Finding nothing empties the
  // field and unticks the box, clearing what an earlier Show left.
  const std::string kept =
      mail.server.empty() ? "" : KeptPassword(mail.server, mail.user);
  kept_password_ = !kept.empty();
  gtk_entry_set_text(password_, kept.c_str());
  gtk_toggle_button_set_active(remember_, kept_password_);
#endif
  ShowDelivery();
  showing_ = false;
}

MailSettings MailForm::Settings() const {
  MailSettings mail;
  mail.sendmail = gtk_toggle_button_get_active(sendmail_);
  ServerParts parts;
  parts.host = host_.Text();
  parts.port = gtk_spin_button_get_value_as_int(port_);
  parts.security =
      static_cast<ServerParts::Security>(std::max(ChosenSecurity(), 0));
  // Without a host the server stays empty, whatever the port and security say; Problem relies on
  // this to ask for the name.
  if (!parts.host.empty()) mail.server = JoinServer(parts);
  mail.user = user_.Text();
  mail.from = from_.Text();
  mail.from_name = from_name_.Text();
  mail.attach_slip = gtk_toggle_button_get_active(attach_);
  return mail;
}

std::string MailForm::Problem() const {
  const MailSettings mail = Settings();
  // The sender's address comes first because both ways of sending need it. Sendmail needs nothing
  // more, so the checks of the server come after it has returned.
  if (mail.from.empty()) return "Give the sender's address: yours.";
  if (std::string why = WhyNotAnAddress(mail.from); !why.empty()) {
    return "The sender's address \"" + ShownAsUtf8(mail.from) +
           "\" cannot be used: " + why;
  }
  if (mail.sendmail) return "";
  if (mail.server.empty()) return "Give the SMTP server's name.";
  if (std::string why = WhyNotAServer(mail.server); !why.empty()) {
    return "The server \"" + ShownAsUtf8(mail.server) +
           "\" cannot be used: " + why;
  }
  return "";
}

std::string MailForm::RememberPassword() {
#if FROSTLE_HAVE_SECRET
  const MailSettings mail = Settings();
  const std::string password = gtk_entry_get_text(password_);
  // With sendmail the password plays no part, and whatever the keyring holds is left there.
  if (mail.sendmail) return "";
  if (gtk_toggle_button_get_active(remember_) && !password.empty()) {
    kept_password_ = true;
    return KeepPassword(mail.server, mail.user, password);
  }
  // Reached with the box unticked or the field empty. The keyring is asked to forget only if a
  // password was found or kept there earlier.
  if (kept_password_) ForgetPassword(mail.server, mail.user);
  kept_password_ = false;
#endif
  return "";
}

std::unique_ptr<MailSender> MailForm::Sender() const {
  const MailSettings mail = Settings();
  if (mail.sendmail) return std::make_unique<SendmailSender>();
  SmtpSettings smtp;
  smtp.url = mail.server;
  smtp.user = mail.user;
  // Taken straight from the field, as Settings leaves the password out. The sender gets its values
  // now, so later edits of the form do not change it.
  smtp.password = gtk_entry_get_text(password_);
  return std::make_unique<SmtpSender>(smtp);
}

}  // namespace frostle

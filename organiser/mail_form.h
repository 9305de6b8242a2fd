// SPDX-License-Identifier: MIT
#ifndef FROSTLE_ORGANISER_MAIL_FORM_H_
#define FROSTLE_ORGANISER_MAIL_FORM_H_

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>

#include "mail/mail_sender.h"
#include "rules/party_settings.h"
#include "ui/controls.h"

namespace frostle {

// The fields of how a party's slips are sent: by an SMTP server (its
// host, port and security, the user and the password) or by this
// computer's sendmail, the sender's address and name, and whether the
// printed slip goes with each letter. The password is only ever in its
// field (shown as dots) and, when the organiser asks, in the keyring.
class MailForm {
 public:
  // Makes the fields; changed is told of every change the user makes.
  explicit MailForm(std::function<void()> changed);
  MailForm(const MailForm&) = delete;
  MailForm& operator=(const MailForm&) = delete;

  // The table of the fields, to be packed into a dialog.
  GtkWidget* widget() const { return table_; }

  // Shows mail, and the password kept in the keyring for its server and
  // user, if any.
  void Show(const MailSettings& mail);

  // The settings as the fields show them.
  MailSettings Settings() const;

  // Why nothing can be sent with the fields as they are, or "".
  std::string Problem() const;

  // Keeps the password in the keyring, or forgets the one kept there, as
  // the organiser chose: "" or why the keyring did not keep it.
  std::string RememberPassword();

  // What hands the letters over, as the fields say. The fields must have
  // no Problem().
  std::unique_ptr<MailSender> Sender() const;

 private:
  // Adds a field at the next row under caption, which names it.
  GtkWidget* Row(const char* caption, GtkWidget* field);
  void Connect(GtkWidget* widget, const char* signal);
  static void OnChanged(GtkWidget* widget, gpointer self);
  // Proposes the port of the security chosen, when the port was its
  // former default.
  void SecurityChanged();
  // The server's fields are usable only with the server chosen.
  void ShowDelivery();
  int ChosenSecurity() const;

  std::function<void()> changed_;
  GtkWidget* table_;
  guint rows_ = 0;
  GtkToggleButton* smtp_;
  GtkToggleButton* sendmail_;
  Edit host_;
  GtkSpinButton* port_;
  GtkComboBox* security_;
  Edit user_;
  GtkEntry* password_;
  GtkToggleButton* remember_;
  Edit from_;
  Edit from_name_;
  GtkToggleButton* attach_;
  int shown_security_ = 0;
  bool showing_ = false;        // the fields change as shown, not by the user
  bool kept_password_ = false;  // the keyring had the password shown
};

}  // namespace frostle

#endif  // FROSTLE_ORGANISER_MAIL_FORM_H_

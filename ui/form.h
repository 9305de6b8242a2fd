// SPDX-License-Identifier: MIT
#ifndef FROSTLE_UI_FORM_H_
#define FROSTLE_UI_FORM_H_

#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ui/gtk_ptr.h"

namespace frostle {

// The GType of the GTK widget type T, for the types that forms look up.
template <typename T>
GType GtkTypeOf();
#define FROSTLE_GTK_TYPE_OF(T, type) \
  template <>                        \
  inline GType GtkTypeOf<T>() {      \
    return type;                     \
  }
FROSTLE_GTK_TYPE_OF(GtkWidget, GTK_TYPE_WIDGET)
FROSTLE_GTK_TYPE_OF(GtkContainer, GTK_TYPE_CONTAINER)
FROSTLE_GTK_TYPE_OF(GtkWindow, GTK_TYPE_WINDOW)
FROSTLE_GTK_TYPE_OF(GtkButton, GTK_TYPE_BUTTON)
FROSTLE_GTK_TYPE_OF(GtkEntry, GTK_TYPE_ENTRY)
FROSTLE_GTK_TYPE_OF(GtkImage, GTK_TYPE_IMAGE)
FROSTLE_GTK_TYPE_OF(GtkLabel, GTK_TYPE_LABEL)
FROSTLE_GTK_TYPE_OF(GtkStatusbar, GTK_TYPE_STATUSBAR)
FROSTLE_GTK_TYPE_OF(GtkTreeView, GTK_TYPE_TREE_VIEW)
FROSTLE_GTK_TYPE_OF(GtkToggleButton, GTK_TYPE_TOGGLE_BUTTON)
FROSTLE_GTK_TYPE_OF(GtkMenuItem, GTK_TYPE_MENU_ITEM)
FROSTLE_GTK_TYPE_OF(GtkProgressBar, GTK_TYPE_PROGRESS_BAR)
#undef FROSTLE_GTK_TYPE_OF

// Title-bar buttons a form asks the window manager for.
enum BorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };

// A window built from a description registered under its class name with
// the type FORMDATA (GtkBuilder XML), whose events are bound to handlers by
// the names the description gives.
class Form {
 public:
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;
  virtual ~Form();

  // The form's window.
  GtkWindow* Window() const { return window_; }

  // Shows the window.
  void Show();

  // Closes the form without a question; closing the main form ends the
  // application's event loop.
  void Close();

  // Asked before the window manager's close button closes the form: false
  // keeps it open. Forms that may hold unsaved work ask the user here.
  virtual bool CloseQuery() { return true; }

  // An event handler; receives the widget that raised the event.
  using Handler = std::function<void(GtkWidget* sender)>;

 protected:
  // Builds the window window_name from the description registered as
  // class_name/FORMDATA. Throws std::runtime_error when it is missing or
  // malformed.
  Form(std::string_view class_name, const char* window_name);

  // Binds every event of the description to the handler of its name.
  // Throws std::runtime_error naming a handler that handlers lacks.
  void BindEvents(const std::map<std::string, Handler>& handlers);

  // The object named name in the description, as a T. Throws
  // std::runtime_error when there is none or it is not a T.
  template <typename T>
  T* Find(const char* name) const {
    return reinterpret_cast<T*>(FindOfType(name, GtkTypeOf<T>()));
  }

  // Offers the title-bar functions of icons (BorderIcon bits) besides
  // resizing and moving.
  void SetBorderIcons(unsigned icons);

  // Places the window's client area at left, top on the screen.
  void MoveTo(int left, int top);

 private:
  GObject* FindOfType(const char* name, GType type) const;
  static void ConnectEvent(GtkBuilder* builder, GObject* object,
                           const gchar* signal_name, const gchar* handler_name,
                           GObject* connect_object, GConnectFlags flags,
                           gpointer user_data);
  static void ApplyBorderIcons(GtkWidget* window, gpointer form);

  GObjectPtr<GtkBuilder> builder_;
  GtkWindow* window_;
  unsigned border_icons_ = biSystemMenu | biMinimize | biMaximize;
  std::vector<std::unique_ptr<Handler>> bindings_;
};

}  // namespace frostle

#endif  // FROSTLE_UI_FORM_H_

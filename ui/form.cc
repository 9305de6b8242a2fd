// SPDX-License-Identifier: MIT
#include "ui/form.h"

#include <string>

#include "ui/application.h"
#include "ui/resource_list.h"

namespace frostle {
namespace {

// Builds a window from its GtkBuilder description and routes its signals to std::function
// handlers. BindEvents has GtkBuilder call ConnectEvent for each signal described, which copies
// the named handler and passes its address as the user data that OnSignal and OnEvent call
// through. The close button asks CloseQuery and then Close, which hides the window; the destructor
// destroys it.
void OnSignal(GtkWidget* sender, gpointer handler) {
  Dispatch([&] { (*static_cast<Form::Handler*>(handler))(sender); });
}

gboolean OnEvent(GtkWidget* sender, GdkEvent*, gpointer handler) {
  OnSignal(sender, handler);
  return FALSE;
}

gboolean OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer form) {
  Dispatch([&] {
    auto* closing = static_cast<Form*>(form);
    if (closing->CloseQuery()) closing->Close();
  });
  // TRUE stops GTK's default of destroying the window, which window_ still points to, whether or
  // not the form closes.
  return TRUE;
}

struct Binding {
  const std::map<std::string, Form::Handler>* handlers;
  std::vector<std::unique_ptr<Form::Handler>>* bindings;
  std::string missing;
};

}  // namespace

Form::Form(std::string_view class_name, const char* window_name)
    : builder_(gtk_builder_new()) {
  const std::string_view description = FindResource(class_name, "FORMDATA");
  GError* error = nullptr;
  if (!gtk_builder_add_from_string(builder_.get(), description.data(),
                                   description.size(), &error)) {
    const std::string reason = error->message;
    g_error_free(error);
    throw std::runtime_error("The description of " + std::string(class_name) +
                             " is malformed: " + reason);
  }
  window_ = Find<GtkWindow>(window_name);
  g_signal_connect(window_, "delete-event", G_CALLBACK(OnDeleteEvent), this);
  // GTK's own realize handler runs first, so the GDK window exists when ApplyBorderIcons asks for
  // it.
  g_signal_connect(window_, "realize", G_CALLBACK(ApplyBorderIcons), this);
}

Form::~Form() { gtk_widget_destroy(GTK_WIDGET(window_)); }

GObject* Form::FindOfType(const char* name, GType type) const {
  GObject* object = gtk_builder_get_object(builder_.get(), name);
  if (object == nullptr) {
    throw std::runtime_error(std::string("The window has no ") + name);
  }
  if (!G_TYPE_CHECK_INSTANCE_TYPE(object, type)) {
    throw std::runtime_error(std::string("The window's ") + name + " is a " +
                             G_OBJECT_TYPE_NAME(object) + ", not a " +
                             g_type_name(type));
  }
  return object;
}

void Form::Show() { gtk_widget_show(GTK_WIDGET(window_)); }

void Form::Close() {
  gtk_widget_hide(GTK_WIDGET(window_));
  if (Application::Instance().MainForm() == this) {
    Application::Instance().Terminate();
  }
}

void Form::BindEvents(const std::map<std::string, Handler>& handlers) {
  Binding binding{&handlers, &bindings_, {}};
  gtk_builder_connect_signals_full(builder_.get(), ConnectEvent, &binding);
  // ConnectEvent returns nothing, so the check waits until all signals are walked; of several
  // unknown names the last is reported.
  if (!binding.missing.empty()) {
    throw std::runtime_error("The window binds to no handler named " +
                             binding.missing);
  }
}

void Form::ConnectEvent(GtkBuilder*, GObject* object, const gchar* signal_name,
                        const gchar* handler_name, GObject*, GConnectFlags,
                        gpointer user_data) {
  auto& binding = *static_cast<Binding*>(user_data);
  const auto handler = binding.handlers->find(handler_name);
  if (handler == binding.handlers->end()) {
    binding.missing = handler_name;
    return;
  }
  // Each handler has its own allocation, so the address given to GTK stays valid when the vector
  // grows.
  binding.bindings->push_back(std::make_unique<Handler>(handler->second));
  const std::string_view signal = signal_name;
  // An event signal passes a GdkEvent before the user data, hence OnEvent. Other signals bound
  // here must carry no extra argument, or OnSignal would take that for its handler.
  const GCallback callback =
      signal.ends_with("-event") ? G_CALLBACK(OnEvent) : G_CALLBACK(OnSignal);
  g_signal_connect(object, signal_name, callback,
                   binding.bindings->back().get());
}

void Form::SetBorderIcons(unsigned icons) {
  border_icons_ = icons;
  // Before the window is realized there is no GDK window to change; the realize handler applies
  // the stored bits later.
  if (gtk_widget_get_realized(GTK_WIDGET(window_))) {
    ApplyBorderIcons(GTK_WIDGET(window_), this);
  }
}

void Form::ApplyBorderIcons(GtkWidget* window, gpointer form) {
  // With icons 3, biSystemMenu | biMinimize, close and minimize join resize and move, and maximize
  // stays out.
  const unsigned icons = static_cast<Form*>(form)->border_icons_;
  auto functions = GDK_FUNC_RESIZE | GDK_FUNC_MOVE;
  auto decorations = GDK_DECOR_BORDER | GDK_DECOR_RESIZEH | GDK_DECOR_TITLE;
  if (icons & biSystemMenu) {
    functions |= GDK_FUNC_CLOSE;
    decorations |= GDK_DECOR_MENU;
  }
  if (icons & biMinimize) {
    functions |= GDK_FUNC_MINIMIZE;
    decorations |= GDK_DECOR_MINIMIZE;
  }
  if (icons & biMaximize) {
    functions |= GDK_FUNC_MAXIMIZE;
    decorations |= GDK_DECOR_MAXIMIZE;
  }
  GdkWindow* gdk_window = gtk_widget_get_window(window);
  gdk_window_set_functions(gdk_window, static_cast<GdkWMFunction>(functions));
  gdk_window_set_decorations(gdk_window,
                             static_cast<GdkWMDecoration>(decorations));
}

void Form::MoveTo(int left, int top) {
  // Static gravity makes the move refer to the client area rather than to the window manager's
  // frame.
  gtk_window_set_gravity(window_, GDK_GRAVITY_STATIC);
  gtk_window_move(window_, left, top);
}

}  // namespace frostle

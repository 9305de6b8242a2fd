// SPDX-License-Identifier: MIT
// A bare GTK 2 window with one button: what the start-up benchmark compares
// the program with.
#include <gtk/gtk.h>

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Bare");
  gtk_container_add(GTK_CONTAINER(window), gtk_button_new_with_label("Quit"));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
}

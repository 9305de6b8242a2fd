// SPDX-License-Identifier: MIT
#include "app/main_window.h"

#include "draw/random_source.h"
#include "draw/version.h"
#include "ui/gtk_ptr.h"
#include "ui/message_box.h"
#include "ui/pixbuf.h"
#include "ui/resource_list.h"

namespace frostle {

// Builds the window, routes its button events to methods and hands the path field's text to
// RunDraw, with the form itself as the reporter. The status line has two layers: SetStatus writes
// both the bar and StatusText, ShowHint writes the bar alone, and RestoreStatus copies StatusText
// back when the pointer leaves a button. InitializeMainWindowUnit comes before the first TForm1,
// because it registers the window description and sets the text that RestoreStatus relies on.
std::string StatusText;

const std::string_view kAboutText =
    "Frostle It 2\n"
    "    A simple Secret Santa (Yulemark) utility.\n"
    "Please see the \"Read Me\" for more information.\n"
    "\n"
    "Version " FROSTLE_VERSION
    "\n"
    "\n"
    "Copyright (C) 2026 the Frostle It 2 developers";

namespace {

constexpr std::string_view kFirstStatus = "Please select a file to Frostle";
constexpr std::string_view kSelectHint = "Select a file to Frostle";
constexpr std::string_view kFrostleHint =
    "Select \"Frostle It!\" to Frostle the selected file";

// A BMP picture compiled into the program, by its resource path.
GObjectPtr<GdkPixbuf> LoadPicture(const char* path) {
  // The string_view below only borrows this memory, so bytes must stay alive until DecodeBmpFile
  // has returned.
  const GBytesPtr bytes = LookUpCompiledIn(path);
  gsize size = 0;
  const auto* data =
      static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
  return PixbufFromBitmap(DecodeBmpFile(std::string_view(data, size)));
}

void ShowPicture(GtkImage* image, GdkPixbuf* pixbuf, const char* description) {
  // GtkImage takes its own reference, so the caller may release the pixbuf afterwards or give it
  // to several images.
  gtk_image_set_from_pixbuf(image, pixbuf);
  atk_object_set_name(gtk_widget_get_accessible(GTK_WIDGET(image)),
                      description);
}

}  // namespace

void InitializeMainWindowUnit() {
  RegisterResource("TForm1", "FORMDATA", "/org/frostle/FrostleIt2/form1.ui");
  StatusText = kFirstStatus;
  SeedFromClock();
}

void FinalizeMainWindowUnit() { StatusText.clear(); }

// The base class is built before the members, which is what lets the initializers call Find.
TForm1::TForm1()
    : Form("TForm1", "Form1"),
      BtnSelect(Find<GtkButton>("BtnSelect")),
      BtnFrostle(Find<GtkButton>("BtnFrostle")),
      BtnAbout(Find<GtkButton>("BtnAbout")),
      BtnQuit(Find<GtkButton>("BtnQuit")),
      EdtFile(Find<GtkEntry>("EdtFile")),
      ImgGift1(Find<GtkImage>("ImgGift1")),
      ImgGift2(Find<GtkImage>("ImgGift2")),
      ImgGift3(Find<GtkImage>("ImgGift3")),
      ImgSanta(Find<GtkImage>("ImgSanta")),
      Label1(Find<GtkLabel>("Label1")),
      StatusBar1(Find<GtkStatusbar>("StatusBar1")) {
  MoveTo(50, 50);
  SetBorderIcons(biSystemMenu);
  const GdkColor white = {0, 0xFFFF, 0xFFFF, 0xFFFF};
  gtk_widget_modify_bg(Find<GtkWidget>("Controls"), GTK_STATE_NORMAL, &white);
  SetUpPictures();
  SetUpKeyboard();
  // StatusText already holds this text, so a hover before the first SetStatus restores the same
  // words.
  StatusBar1.SetSimpleText(kFirstStatus);
  FL2OpenDialog.SetTitle("Select a file to Frostle");
  // Labels and patterns alternate between the bars: two filters here, the text files first.
  FL2OpenDialog.SetFilter("Text Files (*.txt)|*.txt|All Files (*.*)|*.*");

  using Member = void (TForm1::*)(GtkWidget*);
  std::map<std::string, Handler> handlers;
  for (const auto& binding :
       std::initializer_list<std::pair<const char*, Member>>{
           {"BtnSelectMouseEnter", &TForm1::BtnSelectMouseEnter},
           {"BtnSelectClick", &TForm1::BtnSelectClick},
           {"BtnFrostleMouseEnter", &TForm1::BtnFrostleMouseEnter},
           {"BtnFrostleClick", &TForm1::BtnFrostleClick},
           {"BtnAboutMouseEnter", &TForm1::BtnAboutMouseEnter},
           {"BtnAboutClick", &TForm1::BtnAboutClick},
           {"BtnQuitMouseEnter", &TForm1::BtnQuitMouseEnter},
           {"BtnQuitClick", &TForm1::BtnQuitClick},
           {"BtnMouseLeave", &TForm1::BtnMouseLeave}}) {
    // Copied into the lambda by value, since both binding and this local are gone when an event
    // arrives. The lambda also holds this, so the handlers must not run after the form is
    // destroyed.
    const Member member = binding.second;
    handlers[binding.first] = [this, member](GtkWidget* sender) {
      (this->*member)(sender);
    };
  }
  BindEvents(handlers);
}

void TForm1::SetUpPictures() {
  const auto santa = LoadPicture("/org/frostle/FrostleIt2/santa.bmp");
  const auto presents = LoadPicture("/org/frostle/FrostleIt2/presents.bmp");
  ShowPicture(ImgSanta, santa.get(), "Santa Claus");
  // One decoded picture serves all three gifts.
  for (GtkImage* gift : {ImgGift1, ImgGift2, ImgGift3}) {
    ShowPicture(gift, presents.get(), "Wrapped presents");
  }
}

void TForm1::SetUpKeyboard() {
  // An empty GList is null; the first append creates the head, so the result has to be stored each
  // time.
  GList* chain = nullptr;
  for (GtkWidget* control :
       {GTK_WIDGET(BtnSelect), GTK_WIDGET(BtnFrostle), GTK_WIDGET(BtnAbout),
        GTK_WIDGET(BtnQuit), GTK_WIDGET(EdtFile.widget())}) {
    chain = g_list_append(chain, control);
  }
  // GTK copies the chain, so the list is freed here. Tab follows the order above, with the path
  // field last.
  gtk_container_set_focus_chain(Find<GtkContainer>("Controls"), chain);
  g_list_free(chain);
  gtk_widget_grab_focus(GTK_WIDGET(BtnSelect));
}

void TForm1::BtnSelectMouseEnter(GtkWidget*) { ShowHint(kSelectHint); }

void TForm1::BtnSelectClick(GtkWidget*) {
  // A cancelled dialog leaves both the path and the status as they were.
  if (!FL2OpenDialog.Execute(Window())) return;
  EdtFile.SetText(FL2OpenDialog.FileName());
  // Set as the status, not as a hint, so it remains after the pointer leaves the button.
  SetStatus(kFrostleHint);
}

void TForm1::BtnFrostleMouseEnter(GtkWidget*) { ShowHint(kFrostleHint); }

void TForm1::BtnFrostleClick(GtkWidget*) { RunDraw(EdtFile.Text(), *this); }

void TForm1::BtnAboutMouseEnter(GtkWidget*) { ShowHint("About Frostle It 2"); }

void TForm1::BtnAboutClick(GtkWidget*) {
  ShowMessageBox(kAboutText, "About Frostle It 2", MessageKind::Plain);
}

void TForm1::BtnQuitMouseEnter(GtkWidget*) { ShowHint("Quit Frostle It 2"); }

void TForm1::BtnQuitClick(GtkWidget*) { Close(); }

void TForm1::BtnMouseLeave(GtkWidget*) { RestoreStatus(); }

void TForm1::SetStatus(std::string_view text) {
  StatusBar1.SetSimpleText(text);
  StatusText = text;
}

void TForm1::ShowHint(std::string_view text) { StatusBar1.SetSimpleText(text); }

void TForm1::RestoreStatus() { StatusBar1.SetSimpleText(StatusText); }

void TForm1::ShowMessageBox(std::string_view text, std::string_view caption,
                            MessageKind kind) {
  // Any kind other than Plain gets the warning icon.
  RunMessageBox(
      Window(), text, caption,
      kind == MessageKind::Plain ? BoxIcon::Information : BoxIcon::Warning,
      BoxButtons::Ok);
}

}  // namespace frostle

// SPDX-License-Identifier: MIT
#include "mail/message.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "testing/mail_server.h"
#include "testing/test_util.h"

namespace frostle {
namespace {

// Checks how names, addresses and whole letters are written. The first tests call EncodedPhrase()
// and WhyNotAnAddress() directly with fixed cases. The ComposeLetterTest ones mostly write a
// composed message to a file and compare what a separate reader finds in it, so that they test
// what a recipient would see rather than the exact bytes. Slips are read with the pdfinfo and
// pdftotext programs, which must be installed.
TEST(EncodedPhraseTest, EncodesAllButPlainWords) {
  const std::pair<std::string, std::string> cases[] = {
      {"Anna", "Anna"},
      {"Anna Müller", "=?UTF-8?B?QW5uYSBNw7xsbGVy?="},
      {"O'Neil, Bert", "=?UTF-8?B?TydOZWlsLCBCZXJ0?="},
      // A byte that is not UTF-8 and a control character: U+FFFD each.
      {"B\xff\x1b", "=?UTF-8?B?Qu+/ve+/vQ==?="},
      {"Line\nend", "=?UTF-8?B?TGluZSBlbmQ=?="},
  };
  for (const auto& [name, phrase] : cases) {
    EXPECT_EQ(EncodedPhrase(name), phrase) << name;
  }
}

TEST(EncodedPhraseTest, SplitsLongNamesAtWholeCharactersIntoShortWords) {
  std::string name;
  // 80 bytes in all, more than the 45 that one encoded word can hold.
  for (int k = 0; k < 40; ++k) name += "Ж";  // two bytes each
  const std::string phrase = EncodedPhrase(name);
  std::string joined;
  size_t start = 0;
  int words = 0;
  // Steps over the three characters of "\r\n " between words. After the last word end is
  // phrase.size(), so start lands beyond it and the loop stops.
  for (size_t end; start <= phrase.size(); start = end + 3, ++words) {
    // find() gives npos for the last word, which min() turns into the end of the phrase.
    end = std::min(phrase.find("\r\n ", start), phrase.size());
    const std::string word = phrase.substr(start, end - start);
    EXPECT_LE(word.size(), 75u) << word;
    // Has to stop the test on failure, as the cut below relies on both marks being there: 10
    // characters in front and 2 behind.
    ASSERT_TRUE(word.starts_with("=?UTF-8?B?") && word.ends_with("?="));
    // Each word alone decodes to whole characters.
    gsize size = 0;
    guchar* bytes =
        g_base64_decode(word.substr(10, word.size() - 12).c_str(), &size);
    const std::string decoded(reinterpret_cast<char*>(bytes), size);
    g_free(bytes);
    // Half a character at either end would come back as U+FFFD and differ.
    EXPECT_EQ(ShownAsUtf8(decoded), decoded);
    joined += decoded;
  }
  // 22 letters, 44 bytes, go into the first word and the other 18, 36 bytes, into the second.
  EXPECT_EQ(words, 2);
  EXPECT_EQ(joined, name);
}

TEST(WhyNotAnAddressTest, TakesPlainAddressesOnly) {
  // The false cases cover both checks: a missing or outermost '@' for the first, then a second
  // '@', spaces, line ends, brackets and letters beyond ASCII. The one with Bcc matters most,
  // since its line end would add a header line to the message.
  const std::pair<std::string, bool> cases[] = {
      {"anna@example.org", true},
      {"a.b+c@mail.example.org", true},
      {"anna", false},
      {"@example.org", false},
      {"anna@", false},
      {"anna@b@example.org", false},
      {"an na@example.org", false},
      {"anna@example.org\r\nBcc: x@y.z", false},
      {"<anna@example.org>", false},
      {"änna@example.org", false},
  };
  for (const auto& [address, taken] : cases) {
    EXPECT_EQ(WhyNotAnAddress(address).empty(), taken) << address;
  }
}

// Gives each test a frame without a slip, which it may change freely, as every test runs on a
// fixture of its own.
class ComposeLetterTest : public ::testing::Test {
 protected:
  // What mail_check.py reads in message.
  std::string ReadBack(const ComposedMessage& message) {
    // The reader takes paths, not bytes. An attachment is afterwards found beside the message as
    // m.eml.1, so a test must call ReadBack() before it opens that file.
    WriteFileBytes(dir_ / "m.eml", message.bytes);
    return CheckedMessages({dir_ / "m.eml"});
  }

  TempDir dir_;
  LetterFrame frame_{"Ольга Организатор", "olga@example.org",
                     "Up to 20 EUR, on 24 December", std::nullopt};
};

TEST_F(ComposeLetterTest, ReadsBackWithNamesInAnyScript) {
  const Letter letter{"山田花子", "hanako@example.org", "Ярослав",
                      "Books,\r\ntea", "20 EUR"};
  EXPECT_EQ(ReadBack(ComposeLetter(letter, frame_)),
            "From: Ольга Организатор <olga@example.org>\n"
            "To: 山田花子 <hanako@example.org>\n"
            "Subject: Your Secret Santa slip\n"
            "Date: with a zone\n"
            "Message-ID: <...@example.org>\n"
            "Text (text/plain, utf-8):\n"
            "Hello 山田花子,\n\n"
            "you are the Secret Santa of Ярослав!\n\n"
            "Their wishes: Books,\ntea\n\n"
            "Your budget: 20 EUR\n\n"
            "Up to 20 EUR, on 24 December\n\n"
            "Keep it a secret! This letter went to you alone.\n");
}

TEST_F(ComposeLetterTest, ShowsBytesThatAreNotUtf8Safely) {
  const Letter letter{"B\xe9rt", "bert@example.org", "Zo\xeb", "", ""};
  // Without a name, From is the bare address with no angle brackets.
  frame_.from_name.clear();
  // With neither a note nor wishes, the closing line follows the receiver directly, as the search
  // for "Keep" below expects.
  frame_.note.clear();
  const std::string read = ReadBack(ComposeLetter(letter, frame_));
  EXPECT_NE(read.find("From: olga@example.org\nTo: B\uFFFDrt "
                      "<bert@example.org>\n"),
            std::string::npos)
      << read;
  EXPECT_NE(read.find("Hello B\uFFFDrt,\n\nyou are the Secret Santa of "
                      "Zo\uFFFD!\n\nKeep"),
            std::string::npos)
      << read;
  EXPECT_EQ(read.find("Defect"), std::string::npos) << read;
}

TEST_F(ComposeLetterTest, AttachesTheGiversSlipAsAOnePagePdf) {
  // Setting the paper is all it takes to get the attachment and the sentence announcing it.
  frame_.slip_paper = Paper{"a4", 595.276, 841.89};
  const ComposedMessage message =
      ComposeLetter({"Anna", "anna@example.org", "Bert", "Socks", ""}, frame_);
  const std::string read = ReadBack(message);
  EXPECT_NE(read.find("Your slip is attached"), std::string::npos) << read;
  EXPECT_NE(read.find("Attachment: application/pdf slip.pdf\n"),
            std::string::npos)
      << read;
  const std::string info = Output({"pdfinfo", dir_ / "m.eml.1"});
  EXPECT_NE(info.find("\nPages:           1\n"), std::string::npos) << info;
  const std::string text = Output({"pdftotext", dir_ / "m.eml.1", "-"});
  // The slip must carry both names, since it is of use only if it tells the giver whom they drew.
  EXPECT_NE(text.find("Anna"), std::string::npos) << text;
  EXPECT_NE(text.find("Bert"), std::string::npos) << text;
}

TEST_F(ComposeLetterTest, TellsThePairNowhereButInTheText) {
  const ComposedMessage message =
      ComposeLetter({"Anna", "anna@example.org", "Bert", "Socks", ""}, frame_);
  // The first blank line ends the header; what follows is the base64 text, where the pair may
  // stand.
  const std::string head =
      message.bytes.substr(0, message.bytes.find("\r\n\r\n"));
  EXPECT_EQ(head.find("Bert"), std::string::npos) << head;
  // For a plain name this equals the check above; it would count if the name were changed to one
  // that needs encoding.
  EXPECT_EQ(head.find(EncodedPhrase("Bert")), std::string::npos) << head;
  // The id handed back must be the one in the bytes, or a caller could not match a sent message to
  // its entry.
  EXPECT_NE(head.find("Message-ID: " + message.id + "\r\n"), std::string::npos);
}

TEST_F(ComposeLetterTest, PreviewsALetterMasked) {
  frame_.slip_paper = Paper{"a4", 595.276, 841.89};
  EXPECT_EQ(Preview({"Anna", "anna@example.org", "Bert", "Socks", "20 EUR"},
                    frame_),
            "From: Ольга Организатор <olga@example.org>\n"
            "To: Anna <anna@example.org>\n"
            "Subject: Your Secret Santa slip\n\n"
            "Hello Anna,\n\n"
            "you are the Secret Santa of (the name of whom they give to)!\n\n"
            "Their wishes: (that person's wishes)\n\n"
            "Your budget: 20 EUR\n\n"
            "Up to 20 EUR, on 24 December\n\n"
            "Your slip is attached, ready to print and fold.\n\n"
            "Keep it a secret! This letter went to you alone.\n\n"
            "Attached: slip.pdf\n");
}

TEST_F(ComposeLetterTest, MasksTheReceiverAndWishesOfASample) {
  frame_.slip_paper = Paper{"a4", 595.276, 841.89};
  // Masking comes before composing, so the text and the slip are both made from the hidden values.
  const Letter masked = Masked({"Anna", "anna@example.org", "Bert", "Socks", ""});
  const std::string read = ReadBack(ComposeLetter(masked, frame_));
  EXPECT_EQ(read.find("Bert"), std::string::npos) << read;
  EXPECT_EQ(read.find("Socks"), std::string::npos) << read;
  // The PDF needs its own look, because a name drawn there would not show in the message's text.
  const std::string text = Output({"pdftotext", dir_ / "m.eml.1", "-"});
  EXPECT_EQ(text.find("Bert"), std::string::npos) << text;
}

}  // namespace
}  // namespace frostle

#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Reads messages back as a mail reader would, for the tests of mail.

For each FILE given, prints what Python's email package finds in it: the
headers decoded, whether the date parses, the text, each attachment's type
and name (its bytes written to FILE.N beside it), and any defect found.
"""
import email
import email.policy
import email.utils
import sys


def show(path):
    with open(path, "rb") as file:
        message = email.message_from_binary_file(file,
                                                 policy=email.policy.default)
    print("From: %s" % message["From"])
    print("To: %s" % message["To"])
    print("Subject: %s" % message["Subject"])
    date = email.utils.parsedate_to_datetime(message["Date"])
    print("Date: %s" % ("with a zone" if date.tzinfo else "without a zone"))
    message_id = message["Message-ID"]
    print("Message-ID: %s" % ("<...@%s" % message_id.split("@")[1]
                              if message_id.startswith("<") else message_id))
    defects = list(message.defects)
    number = 0
    for part in message.walk():
        defects += part.defects
        if part.is_multipart():
            continue
        if part.get_content_disposition() == "attachment":
            number += 1
            with open("%s.%d" % (path, number), "wb") as out:
                out.write(part.get_content())
            print("Attachment: %s %s" % (part.get_content_type(),
                                         part.get_filename()))
        else:
            print("Text (%s, %s):" % (part.get_content_type(),
                                      part.get_content_charset()))
            print(part.get_content().replace("\r\n", "\n").rstrip("\n"))
    for defect in defects:
        print("Defect: %s" % type(defect).__name__)


for argument in sys.argv[1:]:
    show(argument)

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Presses Tab at the end of frostle-draw command lines, as bash does: loads
# bash-completion's framework and frostle-draw's completion, splits each
# line into COMP_WORDS as readline splits it, calls the function that
# `complete` registered for frostle-draw and compares COMPREPLY with what
# the case expects, in a temporary folder of names files and folders.
# Usage: completion_test.sh BASH_COMPLETION_FRAMEWORK COMPLETION_SCRIPT

# The framework is written for a shell without -u.
# shellcheck source=/dev/null
source "$1"
# shellcheck source=frostle-draw.bash
source "$2"
set -u

folder=$(mktemp -d)
finished=no
trap 'rm -rf "$folder"; [ $finished = yes ] ||
  { echo "FAILED: the test ended early" >&2; exit 1; }' EXIT

read -ra registration <<<"$(complete -p frostle-draw)"
function=
for ((i = 0; i + 1 < ${#registration[@]}; i++)); do
  [ "${registration[i]}" = -F ] && function=${registration[i + 1]}
done
[ -n "$function" ] || { echo "FAILED: nothing completes frostle-draw" >&2; exit 1; }

cd "$folder" || exit 1
touch -- party.txt 'gift list.txt' frostled-2025.txt sleigh.txt -late.txt
mkdir slips sleds

failures=0 cases=0
# tab LINE [EXPECTED...]: Tab pressed at the end of LINE offers exactly
# EXPECTED, in any order.
tab() {
  local line=$1 words word
  shift
  cases=$((cases + 1))
  # readline splits at blanks and makes "=" a word of its own.
  read -ra words <<<"$line"
  COMP_WORDS=()
  for word in "${words[@]}"; do
    if [[ $word == ?*=?* ]]; then
      COMP_WORDS+=("${word%%=*}" "=" "${word#*=}")
    elif [[ $word == ?*= ]]; then
      COMP_WORDS+=("${word%=}" "=")
    else
      COMP_WORDS+=("$word")
    fi
  done
  [[ $line == *' ' ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line COMP_POINT=${#line} COMPREPLY=()
  local prev=
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  "$function" frostle-draw "${COMP_WORDS[COMP_CWORD]}" "$prev"

  local got expected
  got=$( ((${#COMPREPLY[@]})) && printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort)
  expected=$( (($#)) && printf '%s\n' "$@" | LC_ALL=C sort)
  if [ "$got" != "$expected" ]; then
    failures=$((failures + 1))
    printf 'FAILED: Tab after "%s"\n  expected: %s\n  got:      %s\n' \
      "$line" "${expected//$'\n'/ | }" "${got//$'\n'/ | }" >&2
  fi
}

all_options=(-s --seed --show-seed --slips --print --paper --note --avoid
             --households --no-mutual --party --no-clobber --update --check
             --mail --mail-test --smtp --smtp-user --from --sendmail
             --attach-slip -o --output -h --help --version)
tab 'frostle-draw -' "${all_options[@]}"
tab 'frostle-draw --s' --seed --show-seed --slips --smtp --smtp-user --sendmail
tab 'frostle-draw --no-' --no-mutual --no-clobber
tab 'frostle-draw --ver' --version
tab 'frostle-draw --u' --update
tab 'frostle-draw --h' --households --help
tab 'frostle-draw --ch' --check
tab 'frostle-draw --show-seed -o' -o
# The names file: any file or folder.
tab 'frostle-draw ' -late.txt party.txt 'gift list.txt' frostled-2025.txt \
  sleigh.txt slips sleds
tab 'frostle-draw p' party.txt
tab 'frostle-draw --no-mutual --show-seed g' 'gift list.txt'
tab 'frostle-draw --slips slips --avoid frostled-2025.txt pa' party.txt
tab 'frostle-draw -- -' -late.txt
# --slips: folders only, as a separate word or after "=".
tab 'frostle-draw --slips ' slips sleds
tab 'frostle-draw --slips sl' slips sleds
tab 'frostle-draw --slips=sl' slips sleds
tab 'frostle-draw --slips=' slips sleds
tab 'frostle-draw --slips -'
# --avoid and --output: file names.
tab 'frostle-draw --avoid fr' frostled-2025.txt
tab 'frostle-draw --avoid=fr' frostled-2025.txt
tab 'frostle-draw --avoid=sl' sleigh.txt slips sleds
tab 'frostle-draw -o g' 'gift list.txt'
tab 'frostle-draw --output pa' party.txt
tab 'frostle-draw --output=-' -late.txt
tab 'frostle-draw --avoid -' -late.txt
tab 'frostle-draw --update fr' frostled-2025.txt
tab 'frostle-draw --update=' -late.txt party.txt 'gift list.txt' \
  frostled-2025.txt sleigh.txt slips sleds
tab 'frostle-draw --households g' 'gift list.txt'
tab 'frostle-draw --households=sl' sleigh.txt slips sleds
tab 'frostle-draw --check --avoid fr' frostled-2025.txt
# --print: folders and PDF files; --paper: the papers; --note: nothing.
touch slips/2025.pdf slips/2025.txt
tab 'frostle-draw --print sl' slips sleds
tab 'frostle-draw --print=' slips sleds
tab 'frostle-draw --print slips/' slips/2025.pdf
tab 'frostle-draw --p' --print --paper --party
tab 'frostle-draw --party pa' party.txt
tab 'frostle-draw --party=g' 'gift list.txt'
tab 'frostle-draw --paper ' a4 letter
tab 'frostle-draw --paper=l' letter
tab 'frostle-draw --note '
# A seed: nothing to offer.
tab 'frostle-draw --seed '
tab 'frostle-draw --seed 4'
tab 'frostle-draw --seed='
tab 'frostle-draw -s '
# Mail: the schemes of a server; nothing for an address or a user.
tab 'frostle-draw --mail --smtp ' smtp:// smtps:// smtp+plain://
tab 'frostle-draw --smtp=smtps' smtps://
tab 'frostle-draw --from '
tab 'frostle-draw --smtp-user='
tab 'frostle-draw --m' --mail --mail-test
tab 'frostle-draw --sendmail=sl' sleigh.txt slips sleds
tab 'frostle-draw --mail --sendmail pa' party.txt
# An option that takes no value, given one.
tab 'frostle-draw --no-mutual='
tab 'frostle-draw --check='

finished=yes
echo "$((cases - failures)) of $cases cases passed"
((failures == 0))

# SPDX-License-Identifier: MIT
# bash completion for frostle-draw: its options; file names for the names
# file, --party, --avoid, --households, --update and --output; folders only
# for --slips; folders and PDF files for --print; the papers for --paper;
# nothing for a seed (a number or 32 hex digits) or a note; the schemes
# for --smtp; nothing for an address or a user; programs for --sendmail=.
# Both "--option value" and "--option=value" are completed.

_frostle_draw() {
  local cur prev words cword split
  _init_completion -s || return

  # After "--" every word is a names file.
  local i
  for ((i = 1; i < cword; i++)); do
    if [[ ${words[i]} == -- ]]; then
      _filedir
      return
    fi
  done

  case $prev in
    -s | --seed | --note | --from | --smtp-user)
      return
      ;;
    --smtp)
      mapfile -t COMPREPLY < <(compgen -W 'smtp:// smtps:// smtp+plain://' \
        -- "$cur")
      compopt -o nospace 2>/dev/null
      return
      ;;
    --sendmail)
      # Only as --sendmail=PROGRAM: after a blank, a names file follows.
      if $split; then
        _filedir
        return
      fi
      ;;
    --paper)
      mapfile -t COMPREPLY < <(compgen -W 'a4 letter' -- "$cur")
      return
      ;;
    --print)
      _filedir '@(pdf|PDF)'
      return
      ;;
    --slips)
      _filedir -d
      return
      ;;
    --party | --avoid | --households | --update | -o | --output)
      _filedir
      return
      ;;
  esac
  # An option given with "=" that takes no value: nothing to offer.
  $split && return

  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W '-s --seed --show-seed --slips
      --print --paper --note --avoid --households --no-mutual --party
      --no-clobber --update --check --mail --mail-test --smtp --smtp-user
      --from --sendmail --attach-slip -o --output -h --help --version' \
      -- "$cur")
    return
  fi
  _filedir
} &&
  complete -F _frostle_draw frostle-draw

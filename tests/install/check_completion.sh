#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Loads quorvel-cli's completion in each shell that is installed and checks
# that it knows every long option --help lists, completes an option and a
# path, and offers no file after -p. Shells run with temporary homes.
#   check_completion.sh COMPLETION-FOLDER QUORVEL-CLI
set -euo pipefail
scripts=$(cd "$1" && pwd)
cli=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mapfile -t options < <("$cli" --help | grep -oE '^  (-[A-Za-z],)?--[a-z-]+' | grep -oE -- '--[a-z-]+')
[ ${#options[@]} -ge 8 ] || fail "--help lists only ${#options[@]} long options"
for script in quorvel-cli.bash _quorvel-cli quorvel-cli.fish; do
  for option in "${options[@]}"; do
    # bash and zsh name it --option, fish -l option.
    grep -qE -- "(--|-l )${option#--}([^a-z-]|\$)" "$scripts/$script" ||
      fail "$script does not complete $option"
  done
done

mkdir "$work/photos" && touch "$work/photos/holiday.jpg"
cd "$work"
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache

# bash: the completion function, called as bash calls it.
bash_complete() {
  bash --norc --noprofile -c '
    source "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    _quorvel_cli; printf "%s\n" "${COMPREPLY[@]}"' bash "$scripts/quorvel-cli.bash" "$@"
}
[ "$(bash_complete quorvel-cli --ov)" = --overwrite ] || fail "bash: --ov does not give --overwrite"
[ "$(bash_complete quorvel-cli photos/h)" = photos/holiday.jpg ] || fail "bash: no path completion"
[ -z "$(bash_complete quorvel-cli -p photos/h)" ] || fail "bash: a path offered as a prototype"
bash --norc --noprofile -c 'source "$1"; complete -p quorvel-cli' bash "$scripts/quorvel-cli.bash" |
  grep -q _quorvel_cli || fail "bash: not registered for quorvel-cli"

# zsh: the file parses, and compinit picks it up for quorvel-cli.
if command -v zsh >/dev/null; then
  zsh -n "$scripts/_quorvel-cli" || fail "zsh: syntax"
  registered=$(zsh -f -c 'fpath=("$1" $fpath); autoload -Uz compinit; compinit -u -d "$2"
    print -r -- $_comps[quorvel-cli]' zsh "$scripts" "$work/zcompdump")
  [ "$registered" = _quorvel-cli ] || fail "zsh: compinit does not register it ($registered)"
else
  echo "zsh is not installed; its completion is not checked"
fi

# fish: the completions as fish offers them.
if command -v fish >/dev/null; then
  fish_complete() {
    fish --no-config -c 'source $argv[1]; complete -C $argv[2]' "$scripts/quorvel-cli.fish" "$1"
  }
  fish_complete "quorvel-cli --ov" | grep -q '^--overwrite' || fail "fish: --ov does not give --overwrite"
  fish_complete "quorvel-cli photos/h" | grep -q '^photos/holiday.jpg' || fail "fish: no path completion"
  [ -z "$(fish_complete "quorvel-cli -p photos/h")" ] || fail "fish: a path offered as a prototype"
else
  echo "fish is not installed; its completion is not checked"
fi

echo "$failures failures"
[ "$failures" = 0 ]

# SPDX-License-Identifier: GPL-3.0-or-later
# bash completion for quorvel-cli: its options, then files and folders.

_quorvel_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    local word
    for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
        [ "$word" = -- ] && { _quorvel_cli_paths "$cur"; return; }
    done
    case $prev in
        -p | --prototype | -f | --filter | --find | --replace)
            # A prototype, a filter or a text is typed, not chosen from the disk.
            COMPREPLY=()
            return
            ;;
    esac
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "-h --help -V --version -p --prototype
            -f --filter --find --replace --regex --match-case -r --recursive -n --dry-run
            -y --yes --overwrite --no-record --json --undo --recover" -- "$cur")
        return
    fi
    _quorvel_cli_paths "$cur"
}

_quorvel_cli_paths() {
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$1")
}

complete -F _quorvel_cli quorvel-cli

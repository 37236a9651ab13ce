# bash completion for qsp: the commands, each command's options, .qsp
# archives where an archive is expected, and files and folders elsewhere.

_qsp() {
    local cur prev
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    local commands="a x l t d compress decompress sfx"
    local common="-q --quiet -v --verbose -h --help --"

    if [ "$COMP_CWORD" -eq 1 ]; then
        mapfile -t COMPREPLY < <(compgen -W "$commands --help --version" -- "$cur")
        return
    fi

    local command=${COMP_WORDS[1]} options
    case $command in
        a) options="-r --recurse -p --pattern --relative -j --jobs" ;;
        x) options="-p --pattern -e --entry -c --stdout --flat -y --yes -n --keep -f --force -j --jobs" ;;
        l) options="--json" ;;
        t | d) options="" ;;
        compress | decompress) options="-f --force -j --jobs" ;;
        sfx) options="-o --output -f --force --folder --overwrite --setup --stub" ;;
        *) return ;;
    esac

    # Options whose value is a free text: nothing to offer; a thread count.
    case $prev in
        -p | --pattern | -e | --entry | --folder) return ;;
        -j | --jobs)
            mapfile -t COMPREPLY < <(compgen -W "1 2 4 8" -- "$cur")
            return ;;
        -o | --output | --stub)
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return ;;
    esac

    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options $common" -- "$cur")
        return
    fi

    # The first operand of the archive commands is the archive.
    local i operands=0
    for ((i = 2; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            -p | --pattern | -e | --entry | --folder | -o | --output | --stub | -j | --jobs) ((i++)) ;;
            -*) ;;
            *) ((operands++)) ;;
        esac
    done
    if [ "$operands" -eq 0 ] && [[ $command != compress && $command != decompress ]]; then
        mapfile -t COMPREPLY < <(compgen -f -X '!*.[qQ][sS][pP]' -- "$cur"; compgen -d -- "$cur")
        return
    fi
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}

complete -o filenames -F _qsp qsp

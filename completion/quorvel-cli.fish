# SPDX-License-Identifier: GPL-3.0-or-later
# fish completion for quorvel-cli: its options, then files and folders.

complete -c quorvel-cli -s h -l help -d 'Show the help and exit'
complete -c quorvel-cli -s V -l version -d 'Show the version and exit'
complete -c quorvel-cli -s p -l prototype -x -d 'The name template'
complete -c quorvel-cli -s f -l filter -x -d 'Extensions whose files leave the list'
complete -c quorvel-cli -l find -x -d 'A text to replace in every new name, after the prototype'
complete -c quorvel-cli -l replace -x -d 'What replaces it'
complete -c quorvel-cli -l regex -d '--find is a regular expression'
complete -c quorvel-cli -l match-case -d '--find matches letter case exactly'
complete -c quorvel-cli -s r -l recursive -d 'Also add the files of every subfolder'
complete -c quorvel-cli -s n -l dry-run -d 'Show the plan and change nothing'
complete -c quorvel-cli -s y -l yes -d 'Rename without asking'
complete -c quorvel-cli -l overwrite -d 'Destroy existing files that are not listed but have a new name'
complete -c quorvel-cli -l json -d 'Show the plan as JSON'
complete -c quorvel-cli -l no-record -d 'Rename even when no record of the job can be kept'
complete -c quorvel-cli -l undo -d 'Undo the last recorded rename'
complete -c quorvel-cli -l recover -d 'Finish a job that a crash cut short, and exit'

# bash completion for mirelo: subcommands, their options, and file names where a file is asked for.
_mirelo() {
  local cur prev words cword
  _init_completion || return

  local shared="--router --login --password-file --json --lock-wait --help --version"
  case $prev in
    --router | --login | --lock-wait | --interface | --interface-id | --name | --jobs)
      return
      ;;
    --password-file)
      _filedir
      return
      ;;
  esac

  # The subcommand path typed so far, options left out.
  local path="" word
  for word in "${words[@]:1:cword-1}"; do
    case $word in
      check | interfaces | awg | create | configure | configure-awg | routes | preview | add | sync | delete | routers | list | rename | forget | apply) path="$path $word" ;;
    esac
  done

  local choices files=""
  case ${path# } in
    "") choices="check interfaces awg routes routers apply configure-awg" ;;
    check) choices="" ;;
    interfaces) choices="--all" ;;
    awg) choices="create configure" ;;
    "awg create") choices="--name --no-wait" files="conf" ;;
    "awg configure" | configure-awg) choices="--interface-id" files="conf" ;;
    routes) choices="preview add sync delete" ;;
    "routes preview") choices="--interface --aggregate --include-guarded --max-routes --sync" files="any" ;;
    "routes add") choices="--interface --aggregate --include-guarded --max-routes" files="any" ;;
    "routes sync") choices="--interface --aggregate --include-guarded --max-routes --yes" files="any" ;;
    "routes delete") choices="--interface --yes" ;;
    routers) choices="list add rename forget" ;;
    "routers add") choices="--password-stdin" ;;
    apply) choices="--dry-run --yes --jobs" files="toml" ;;
  esac

  if [[ $cur == -* || -z $files ]]; then
    COMPREPLY=($(compgen -W "$choices $shared" -- "$cur"))
  elif [[ $files == conf || $files == toml ]]; then
    _filedir "$files"
  else
    _filedir
  fi
}
complete -F _mirelo mirelo

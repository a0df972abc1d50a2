#!/bin/sh
# The layer rule: a file includes headers of its own layer and of the
# layers below it only (pc -> records -> toolkit -> guard, setup, editor,
# installer -> programs; setup may use guard; the host commands in
# programs/ and the generators in tools/ use records and pc). Prints every
# include that breaks it and fails; run from anywhere with the source root
# as argument.
root=${1:-$(dirname "$0")/..}
cd "$root" || exit 2

# What a folder may include, by the folder's layer name.
allowed() {
  case "$1" in
    pc) echo "pc" ;;
    pc/term) echo "pc pc/term" ;;
    pc/headless) echo "pc pc/headless" ;;
    records) echo "pc records" ;;
    toolkit) echo "pc records toolkit" ;;
    guard) echo "pc records toolkit guard" ;;
    setup) echo "pc records toolkit guard setup" ;;
    editor) echo "pc records toolkit editor" ;;
    installer) echo "pc records toolkit installer" ;;
    tools) echo "pc records tools" ;;
    demo) echo "pc pc/term" ;;
    programs/vigilox) echo "pc pc/term records toolkit guard setup programs/vigilox" ;;
    programs/vxpaint) echo "pc pc/term records toolkit editor programs/vxpaint" ;;
    programs/install) echo "pc pc/term records toolkit installer programs/install" ;;
    programs/launcher) echo "pc pc/term records programs/launcher" ;;
    programs/vxboot) echo "pc pc/term records programs/vxboot" ;;
    programs/vxscreens) echo "pc pc/term records programs/vxscreens" ;;
    *) echo "" ;;
  esac
}

# The layer of a path: pc/term/x.cpp -> pc/term, guard/x.h -> guard.
layer_of() {
  case "$1" in
    pc/term/*) echo pc/term ;;
    pc/headless/*) echo pc/headless ;;
    programs/*/*) echo "$1" | cut -d/ -f1-2 ;;
    */*) echo "${1%%/*}" ;;
    *) echo "" ;;
  esac
}

status=0
for file in $(find pc toolkit records guard setup editor installer tools demo programs \
                   -name '*.cpp' -o -name '*.h' 2>/dev/null | sort); do
  own=$(layer_of "$file")
  ok=$(allowed "$own")
  if [ -z "$ok" ]; then
    echo "$file: no layer known for $own"
    status=1
    continue
  fi
  for header in $(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file"); do
    case "$header" in */*) ;; *) continue ;; esac   # same-folder include
    target=$(layer_of "$header")
    found=0
    for layer in $ok; do [ "$layer" = "$target" ] && found=1; done
    if [ $found = 0 ]; then
      echo "$file includes $header: $own may not use $target"
      status=1
    fi
  done
done
[ $status = 0 ] && echo "layers: every include points down"
exit $status

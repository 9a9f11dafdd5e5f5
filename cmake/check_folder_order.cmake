# Fails when a file under src/ includes a header of a folder above its own. Folders are listed
# from the bottom up; a file may include from its own folder and from folders earlier in the list.
# An upward include is a sign that the lower folder needs a value or a callback handed down
# instead. The order and what each folder owns are described in the README's map of the code.
# Below app/, no file includes the control model either (controls/control_model.h and its short
# forms in controls/control_access.h).
set(order platform controls settings store input channels colours2d annotate export view vis app ui)
list(LENGTH order n)
file(GLOB_RECURSE files ${SRC}/*.cpp ${SRC}/*.h)
set(bad "")
foreach(f IN LISTS files)
  file(RELATIVE_PATH rel ${SRC} ${f})
  if(NOT rel MATCHES "/")
    continue()  # main.cpp sits above every folder
  endif()
  string(REGEX REPLACE "/.*" "" own ${rel})
  list(FIND order ${own} own_rank)
  if(own_rank LESS 0)
    string(APPEND bad "\n  ${rel}: folder '${own}' has no place in the folder order")
    continue()
  endif()
  # The control model is read and written by the window's handlers (app/) and the window (ui/)
  # only; code below takes plain values and returns what the window must show.
  if(NOT own STREQUAL "controls" AND NOT own STREQUAL "app" AND NOT own STREQUAL "ui")
    file(STRINGS ${f} model_lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"controls/control_(model|access)\\.h\"")
    if(model_lines)
      string(APPEND bad "\n  ${rel} includes the control model (only controls/, app/ and ui/ may)")
    endif()
  endif()
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z0-9_]+/")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([a-z0-9_]+)/.*" "\\1" used "${line}")
    list(FIND order ${used} used_rank)
    if(used_rank GREATER own_rank)
      string(APPEND bad "\n  ${rel} includes ${used}/ (above ${own}/)")
    endif()
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "Folder order broken (${order}, bottom to top):${bad}")
endif()

# Fails when a file under src/ includes a header of a folder above its own. Folders are listed
# from the bottom up; a file may include from its own folder and from folders earlier in the list.
# An upward include is a sign that the lower folder needs a value or a callback handed down
# instead. The order and what each folder owns are described in the README's map of the code.
# Below app/, no file includes the control model either (controls/control_model.h and its short
# forms in controls/control_access.h).
set(order platform controls store input channels colours2d annotate export frame render vis app ui)
list(LENGTH order n)

# app/ holds one folder per area (app/<area>/, its Qt side in app/<area>/qt/), in one order like
# the folders, bottom up: an area includes itself, app/common/ and the areas before it, never one
# after it, so no two areas can include each other. app/common/ includes no area; the shell comes
# last and puts the program together (the control table, the pipeline's hooks). An area below
# that must make a higher one react raises a request (app/common/view_requests.h) or calls a
# hook the shell installed. A new area gets its place in the list from its first file; a file
# lying loose in app/ belongs to no area and fails.
set(app_areas common load annotate export channels rules tracks kinds view calibration instruments shell)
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
  if(own STREQUAL "app")
    if(NOT rel MATCHES "^app/[a-z0-9_]+/")
      string(APPEND bad "\n  ${rel} lies in no area folder of app/")
    else()
      string(REGEX REPLACE "^app/([a-z0-9_]+)/.*" "\\1" area ${rel})
      list(FIND app_areas ${area} area_rank)
      if(area_rank LESS 0)
        string(APPEND bad "\n  ${rel}: area app/${area}/ has no place in the area order")
      else()
        file(STRINGS ${f} area_lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"app/[a-z0-9_]+/")
        foreach(line IN LISTS area_lines)
          string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"app/([a-z0-9_]+)/.*" "\\1" used "${line}")
          if(used STREQUAL area OR (used STREQUAL "common" AND NOT area STREQUAL "common"))
            continue()
          endif()
          list(FIND app_areas ${used} used_area_rank)
          if(area STREQUAL "common")
            string(APPEND bad "\n  ${rel} includes app/${used}/ (app/common/ includes no area)")
          elseif(used_area_rank LESS 0)
            string(APPEND bad "\n  ${rel} includes app/${used}/, an area with no place in the area order")
          elseif(used_area_rank GREATER area_rank)
            string(APPEND bad "\n  ${rel} includes app/${used}/ (after app/${area}/ in the area order)")
          endif()
        endforeach()
      endif()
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
  message(FATAL_ERROR "Folder order broken (${order}, bottom to top; app/ in its area order: ${app_areas}):${bad}")
endif()

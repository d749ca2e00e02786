# Stages the sample's content folder for the packer: the game's sources as
# they are, plus the binding bridge's base script, which ships with the Lua
# sources. Run with -DSOURCE=<content> -DBASE_SCRIPT=<luab_base.lua>
# -DSTAGE=<folder> -DPACKAGED=<packaged content folder>.
foreach(var SOURCE BASE_SCRIPT STAGE PACKAGED)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "StageContent.cmake needs -D${var}=...")
  endif()
endforeach()
# A fresh output every time: a bundle left over from an older layout would
# be packaged content nobody asked for.
file(REMOVE_RECURSE "${STAGE}" "${PACKAGED}")
file(COPY "${SOURCE}/" DESTINATION "${STAGE}")
file(COPY_FILE "${BASE_SCRIPT}" "${STAGE}/lua/lua64/code/luab_base.lua.bytes")
file(MAKE_DIRECTORY "${PACKAGED}")

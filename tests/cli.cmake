# The exporter test runs the built pelmora-export.
if(TARGET tst_exporter AND TARGET pelmora-export)
  add_dependencies(tst_exporter pelmora-export)
endif()
# The window test compares the window's page picture with the built pelmora-export's.
if(TARGET tst_outputcommands AND TARGET pelmora-export)
  add_dependencies(tst_outputcommands pelmora-export)
endif()
# The version test runs both built programs and compares with the project's version.
if(TARGET tst_programversion)
  add_dependencies(tst_programversion pelmora)
  if(TARGET pelmora-export)
    add_dependencies(tst_programversion pelmora-export)
  endif()
  target_compile_definitions(tst_programversion PRIVATE
    PELMORA_PROJECT_VERSION="${PROJECT_VERSION}")
endif()
# The thumbnail test runs the built pelmora-export as a file manager would.
if(TARGET tst_thumbnail AND TARGET pelmora-export)
  add_dependencies(tst_thumbnail pelmora-export)
endif()
# The calendar maker test runs the built pelmora-export's --templates and --new.
if(TARGET tst_calendarmaker AND TARGET pelmora-export)
  add_dependencies(tst_calendarmaker pelmora-export)
endif()

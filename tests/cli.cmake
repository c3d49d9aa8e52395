# The exporter test runs the built pelmora-export.
if(TARGET tst_exporter AND TARGET pelmora-export)
  add_dependencies(tst_exporter pelmora-export)
endif()
# The window test compares the window's page picture with the built pelmora-export's.
if(TARGET tst_outputcommands AND TARGET pelmora-export)
  add_dependencies(tst_outputcommands pelmora-export)
endif()

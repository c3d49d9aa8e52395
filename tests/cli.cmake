# The exporter test runs the built pelmora-export.
if(TARGET tst_exporter AND TARGET pelmora-export)
  add_dependencies(tst_exporter pelmora-export)
endif()

# The page's views for grown-ups (History, Progress, Print) in headless
# Chromium, beside the drill's own page tests; the program prints the sheets
# that the page's print is compared with.
set(views_cases reload export_import two_tabs no_storage keep_off delete names practice print progress controls
    at_hand print_title export_name delete_focus slow_after_reload closed_tab)
set(views_name_reload WebViews.HistoryAfterReload)
set(views_name_export_import WebViews.ExportThenImport)
set(views_name_two_tabs WebViews.TwoTabsAtOnce)
set(views_name_no_storage WebViews.WithoutStorage)
set(views_name_keep_off WebViews.KeepHistoryOff)
set(views_name_delete WebViews.DeleteAfterAsking)
set(views_name_names WebViews.ChildNamesAsTheProgramTakesThem)
set(views_name_practice WebViews.PracticeOfMissedSums)
set(views_name_print WebViews.PrintedSheets)
set(views_name_progress WebViews.ProgressMapAndTable)
set(views_name_controls WebViews.ControlsSizedAndNamed)
set(views_name_at_hand WebViews.AtHandOnAPhone)
set(views_name_print_title WebViews.PrintFromTheTitle)
set(views_name_export_name WebViews.ExportNamedForTheChild)
set(views_name_delete_focus WebViews.DeleteKeepsOnEnter)
set(views_name_slow_after_reload WebViews.SlowAfterReload)
set(views_name_closed_tab WebViews.KeptWholeThroughAClosedTab)
foreach(case ${views_cases})
  add_test(NAME ${views_name_${case}}
           COMMAND ${python} ${CMAKE_CURRENT_SOURCE_DIR}/views_test.py --page ${web_page}
                   --program $<TARGET_FILE:tallywick> ${case})
  set_tests_properties(${views_name_${case}} PROPERTIES LABELS e2e TIMEOUT ${TALLYWICK_E2E_TIMEOUT})
endforeach()

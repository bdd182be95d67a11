// libxlsxwriter, loaded on first use rather than at start
// (core/OnDemandLibrary.h): only an export to .xlsx needs it, and with it
// the zip and crypto libraries it brings.
#include "core/OnDemandLibrary.h"

#include <xlsxwriter.h>

namespace {

// One shared handle for all the TQ_ON_DEMAND functions below. As a function-local static it is
// built on first use, once, even with several threads.
OnDemandLibrary& xlsxwriter()
{
    // The library's file name comes from TQ_XLSXWRITER_SONAME.
    static OnDemandLibrary library(TQ_XLSXWRITER_SONAME);
    return library;
}

// The text given as lxw_strerror's fallback, so XlsxWriter::check reports this when the library
// cannot be loaded. It is a non-const char array because lxw_strerror returns char*.
char kMissing[] = "libxlsxwriter is not installed";

} // namespace

// Without the library no workbook is made, and the writer says so.
TQ_ON_DEMAND(xlsxwriter(), lxw_workbook*, workbook_new_opt,
             (const char* filename, lxw_workbook_options* options), (filename, options), nullptr)
TQ_ON_DEMAND(xlsxwriter(), lxw_format*, workbook_add_format, (lxw_workbook * workbook), (workbook), nullptr)
TQ_ON_DEMAND(xlsxwriter(), lxw_worksheet*, workbook_add_worksheet,
             (lxw_workbook * workbook, const char* sheetname), (workbook, sheetname), nullptr)
TQ_ON_DEMAND(xlsxwriter(), lxw_error, workbook_close, (lxw_workbook * workbook), (workbook),
             LXW_ERROR_CREATING_XLSX_FILE)
TQ_ON_DEMAND_VOID(xlsxwriter(), lxw_workbook_free, (lxw_workbook * workbook), (workbook))
TQ_ON_DEMAND(xlsxwriter(), char*, lxw_strerror, (lxw_error error_num), (error_num), kMissing)
TQ_ON_DEMAND_VOID(xlsxwriter(), format_set_bold, (lxw_format * format), (format))
TQ_ON_DEMAND_VOID(xlsxwriter(), format_set_num_format, (lxw_format * format, const char* num_format),
                  (format, num_format))
TQ_ON_DEMAND_VOID(xlsxwriter(), worksheet_outline_settings,
                  (lxw_worksheet * worksheet, uint8_t visible, uint8_t symbols_below, uint8_t symbols_right,
                   uint8_t auto_style),
                  (worksheet, visible, symbols_below, symbols_right, auto_style))
TQ_ON_DEMAND(xlsxwriter(), lxw_error, worksheet_set_column,
             (lxw_worksheet * worksheet, lxw_col_t first_col, lxw_col_t last_col, double width,
              lxw_format* format),
             (worksheet, first_col, last_col, width, format), LXW_ERROR_MEMORY_MALLOC_FAILED)
TQ_ON_DEMAND(xlsxwriter(), lxw_error, worksheet_set_row_opt,
             (lxw_worksheet * worksheet, lxw_row_t row, double height, lxw_format* format,
              lxw_row_col_options* options),
             (worksheet, row, height, format, options), LXW_ERROR_MEMORY_MALLOC_FAILED)
TQ_ON_DEMAND(xlsxwriter(), lxw_error, worksheet_write_number,
             (lxw_worksheet * worksheet, lxw_row_t row, lxw_col_t col, double number, lxw_format* format),
             (worksheet, row, col, number, format), LXW_ERROR_MEMORY_MALLOC_FAILED)
TQ_ON_DEMAND(xlsxwriter(), lxw_error, worksheet_write_string,
             (lxw_worksheet * worksheet, lxw_row_t row, lxw_col_t col, const char* string,
              lxw_format* format),
             (worksheet, row, col, string, format), LXW_ERROR_MEMORY_MALLOC_FAILED)
TQ_ON_DEMAND(xlsxwriter(), lxw_error, worksheet_write_blank,
             (lxw_worksheet * worksheet, lxw_row_t row, lxw_col_t col, lxw_format* format),
             (worksheet, row, col, format), LXW_ERROR_MEMORY_MALLOC_FAILED)

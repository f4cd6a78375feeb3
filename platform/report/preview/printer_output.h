// Printing a prepared report on one of the machine's printers.
#pragma once

#include "platform/report/prepared_report.h"

#include <QStringList>

#include <string>

namespace kv::report {

// The printers the print system offers, in its order.
QStringList AvailablePrinters();

// Prints on the named printer, or when the name is empty on the printer of that index among the
// available ones (-1 the default printer), copies times, collated. Raises kv::Exception with the
// reason ("Printeren <name> findes ikke", "Ingen printer ...") when it cannot.
void PrintReport(const PreparedReport& report, const std::string& printerName, int printerIndex, int copies,
                 const std::string& title);

} // namespace kv::report

// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/historycommand.h"

#include "cli/storeoption.h"

#include <QTextStream>

#include <functional>

namespace HistoryCommand {

// Parses the arguments of the history command and passes them to the one handler that its first
// positional argument names. The table from subcommands drives this: each row gives a name, the
// number of arguments, the permitted options and the handler. run checks the command line against
// the matching row, opens the store, and calls the handler with a Request and that store. The
// store is opened only after these checks have passed, so a mistyped command leaves it untouched.
// The handler's return value becomes the exit status.
const char HelpText[] = R"(Usage: error-terms history list [--instrument SERIAL] [--since DATE] [--until DATE] [--json]
       error-terms history show ID [--json]
       error-terms history drift --instrument SERIAL --term NAME
                         [--stat max-db|mean-db|worst-margin|change-from-first]
                         [--from-hz F --to-hz F] [--profile FILE] [--csv FILE|--json]
       error-terms history limits --instrument SERIAL [--readings N|--since DATE]
                         [--margin-db M] [--bands K] [--output FILE]
       error-terms history export ID [--csv FILE] [--touchstone DIR]
       error-terms history import FILE.csv... --instrument MAKER,MODEL,SERIAL
       error-terms history note ID TEXT
       error-terms history exclude ID
       error-terms history delete ID [--yes]
Every subcommand also takes --store STORE.

The history holds every reading that record, export, check and the window stored.
  list      one line per reading: id, time (UTC), instrument, calibration, points and
            the verdict of the profile it was checked against, if any
  show      a reading's information, calibration and per-term summary
  drift     one row per stored calibration of one term, oldest first: id, time, value.
            --stat max-db (default) or mean-db of the term's dB values, worst-margin to
            the profile it was checked against (or to --profile), change-from-first: the
            change since the oldest reading of the series at the frequency where it is
            largest, with its sign. --from-hz/--to-hz limit the statistic to a range.
  export    a stored reading's CSV file or Touchstone set, as export writes them
  import    CSV files this program saved, as readings of the instrument --instrument
            names, taken at each file's modification time; a file identical to a stored
            reading of that instrument is not stored twice
  limits    a limit profile learned from the stored calibrations you trust: the latest N
            readings not excluded (or those since DATE; default all), on the sweep of the
            latest. The sweep is cut into K bands of equal width (default 10); per term and
            band, max_db is the highest dB seen plus the margin (default 1 dB), and for
            tracking terms min_db the lowest minus the margin. Written in the profile
            format to standard output or --output, ready for check --profile.
  note      keeps a text with the reading
  exclude   keeps the reading, but leaves it out of drift and of the reference "last"
  delete    removes the reading and its terms; asks first unless --yes is given

  --store STORE        sqlite:PATH or postgresql://[user@]host[:port]/dbname[?sslmode=...]
                       (default: ERRORTERMS_STORE, else the window's setting, else a file in
                       the user's application-data folder). A password never goes into the
                       address: PostgreSQL takes it from PGPASSWORD, ~/.pgpass or a service
                       file.
  --instrument SERIAL  a serial number, or MAKER,MODEL,SERIAL where two instruments
                       share the serial
  --since/--until DATE an ISO 8601 date or date-time; without an offset, local time; a
                       bare date is the start of that day for --since, its end for --until

Exit status: 0 done; 64 the command line or the store address is wrong; 65 no reading or
instrument of that name, or the store is damaged or of a newer version; 74 the store cannot
be reached or written.
)";

namespace {

using Handler = std::function<int(const Request &, HistoryStore &, QTextStream &, QTextStream &)>;

// One row of the dispatch table. A new subcommand needs a row here, its options in addOptions and
// its lines in HelpText.
struct Subcommand
{
    const char *name;
    // run also reads the sign when it opens the store: a negative count permits creating a missing
    // one. Another subcommand given -1 would gain that permission as well.
    int arguments; // positional arguments after the name; -1: one or more
    // Long names without dashes, as the parser reports them. The store option is not listed
    // because misplacedOption lets it through for every subcommand.
    QStringList options;
    Handler handler;
};

// Builds the table anew on each call because one handler captures the input stream by reference;
// the returned rows must not be used after that stream is gone.
QVector<Subcommand> subcommands(QTextStream &input)
{
    return {
        { "list", 0, { "instrument", "since", "until", "json" }, list },
        { "show", 1, { "json" }, show },
        { "drift", 0, { "instrument", "term", "stat", "from-hz", "to-hz", "profile", "csv", "json" },
          drift },
        { "export", 1, { "csv", "touchstone" }, exportReading },
        { "import", -1, { "instrument" }, import },
        { "limits", 0, { "instrument", "readings", "since", "margin-db", "bands", "output" }, limits },
        { "note", 2, {}, note },
        { "exclude", 1, {}, exclude },
        { "delete", 1, { "yes" },
          [&input](const Request &r, HistoryStore &s, QTextStream &o, QTextStream &e) {
              // remove takes a fifth parameter, the stream that answers its question, so this
              // lambda adapts it to the common Handler signature.
              return remove(r, s, o, e, input);
          } },
    };
}

// Declares the options of all subcommands together, because the subcommand is not known until the
// arguments have been parsed. The parser must also know which options take a value: in "--since
// 2024-05-01 list" the date would otherwise count as the first positional argument. Whether an
// option suits the subcommand is decided later by misplacedOption.
void addOptions(QCommandLineParser &parser)
{
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions({ { { "h", "help" }, QString() }, { "store", QString(), "STORE" },
                        { "instrument", QString(), "SERIAL" }, { "since", QString(), "DATE" },
                        { "until", QString(), "DATE" }, { "json", QString() },
                        { "term", QString(), "NAME" }, { "stat", QString(), "STAT" },
                        { "from-hz", QString(), "F" }, { "to-hz", QString(), "F" },
                        { "profile", QString(), "FILE" }, { "csv", QString(), "FILE" },
                        { "yes", QString() }, { "readings", QString(), "N" },
                        { "margin-db", QString(), "M" }, { "bands", QString(), "K" },
                        { "output", QString(), "FILE" }, { "touchstone", QString(), "DIR" } });
}

// The options given that the subcommand does not take, or given twice.
QString misplacedOption(const QCommandLineParser &parser, const Subcommand &subcommand)
{
    // optionNames has one entry for each time an option was given, in the order found, so the
    // message concerns the first offending one.
    for (const QString &name : parser.optionNames()) {
        if (name != QLatin1String("store") && !subcommand.options.contains(name))
            return QStringLiteral("--%1 is not an option of history %2").arg(name, subcommand.name);
        // With "--json --json" the name is listed twice and the count is 2. This applies to flags
        // and to --store as well.
        if (parser.optionNames().count(name) > 1)
            return QStringLiteral("--%1 given more than once").arg(name);
    }
    return {};
}

// Returns the exit code along with printing the message, so that a caller can report and leave in
// a single return statement.
int usage(QTextStream &errors, const QString &message)
{
    errors << "error-terms: " << message << "\n(error-terms history --help shows the usage)"
           << Qt::endl;
    return ExitCode::Usage;
}

} // namespace

int run(const QStringList &arguments, QTextStream &out, QTextStream &errors, QTextStream &input)
{
    QCommandLineParser parser;
    addOptions(parser);
    // An option that no subcommand knows ends here with the parser's own message.
    if (!parser.parse(arguments))
        return usage(errors, parser.errorText());
    // The parser takes "history" for the program's name.
    const QStringList positional = parser.positionalArguments();
    // Tested before the subcommand is required, so that "history --help" works by itself; "history
    // drift --help" shows the same full text.
    if (parser.isSet(QStringLiteral("help"))) {
        out << HelpText;
        return ExitCode::Ok;
    }
    if (positional.isEmpty())
        return usage(errors, QStringLiteral("history needs a subcommand"));
    // The loop body runs to its end only for the matching row, and each path through it returns.
    for (const Subcommand &subcommand : subcommands(input)) {
        if (positional.first() != QLatin1String(subcommand.name))
            continue;
        if (const QString misplaced = misplacedOption(parser, subcommand); !misplaced.isEmpty())
            return usage(errors, misplaced);
        // The subcommand's own name is the first positional argument and is not counted.
        const int given = int(positional.size()) - 1;
        // A fixed count must match exactly: "note 12 checked" gives 2 and passes, while an
        // unquoted "note 12 checked today" gives 3 and is refused. For import, which has -1, one
        // file or more will do.
        if (subcommand.arguments >= 0 ? given != subcommand.arguments : given < 1)
            return usage(errors, QStringLiteral("history %1 takes %2 argument(s)")
                                     .arg(subcommand.name)
                                     .arg(subcommand.arguments >= 0 ? QString::number(subcommand.arguments)
                                                                    : QStringLiteral("one or more")));
        // Only an import makes a history where there is none.
        const StoreOption::Opened opened = StoreOption::open(
            parser.value(QStringLiteral("store")),
            subcommand.arguments < 0 ? StoreDatabase::Missing::Create : StoreDatabase::Missing::Refuse);
        // A store that could not be opened is reported with the reason that open supplied, and the
        // code for that failure is returned.
        if (!opened.store)
            return InstrumentSession::report(errors, opened.failure);
        // The Request points at the local parser and the store belongs to this call, so a handler
        // must not keep either beyond its return.
        return subcommand.handler({ positional.mid(1), &parser }, *opened.store, out, errors);
    }
    // Reached only when no row of the table has this name.
    return usage(errors, QStringLiteral("unknown history subcommand \"%1\"").arg(positional.first()));
}

std::optional<qint64> readingId(const QString &text, QTextStream &errors)
{
    bool ok = false;
    // toLongLong clears ok for text that is not wholly a number, such as "12x", and for values
    // beyond 64 bits.
    const qint64 id = text.toLongLong(&ok);
    // Zero and negative numbers are refused here as well, so callers receive ids from 1 up.
    if (ok && id > 0)
        return id;
    // The exit code from usage is dropped here because the function returns an id; a caller that
    // gets nullopt has to choose its own code.
    usage(errors, QStringLiteral("\"%1\" is not a reading id").arg(text));
    return std::nullopt;
}

} // namespace HistoryCommand

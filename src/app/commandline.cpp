/*
 * Turns the argument list into an Outcome, and then into StartOptions or a one-line error text.
 * parse() fills the shared parser and records a mistake as a Problem plus a detail, not as
 * finished words. errorText() translates that record when asked, so a language installed after
 * parsing applies to it. options(), languageArgument() and asksForTransfer() read whatever the
 * last parse() left in the parser, so they mean nothing before it. showPorts() and showHelp() end
 * the process.
 */
#include "app/commandline.h"

#include "base/uilanguage.h"
#include "serial/myserialportinfo.h"
#include "transfer/transferkinds.h"

#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace {

// The option names alone; what they do is described in addOptions(), in the language of the run.
QCommandLineOption named(const QStringList &names, const QString &valueName = QString())
{
    // An empty value name makes the option a plain switch; with a value name, the parser expects a
    // value after it.
    return QCommandLineOption(names, QString(), valueName);
}

// Builds a copy, because the members are const and carry no description. The parser looks an
// option up by its names, so isSet() and value() work with the undescribed member although the
// copy was added. Only names and value name are carried over: a default value or flags set on a
// member would be lost here.
QCommandLineOption described(const QCommandLineOption &option, const QString &description)
{
    return QCommandLineOption(option.names(), description, option.valueName());
}

} // namespace

CommandLine::CommandLine()
    : helpOption(named({QStringLiteral("h"), QStringLiteral("help")})),
      versionOption(named({QStringLiteral("v"), QStringLiteral("version")})),
      configOption(named({QStringLiteral("config")}, QStringLiteral("FILE"))),
      userConfigOption(named({QStringLiteral("user-config")})),
      portOption(named({QStringLiteral("port")}, QStringLiteral("NAME"))),
      languageOption(named({QStringLiteral("lang")}, QStringLiteral("zh|en"))),
      listPortsOption(named({QStringLiteral("list-ports")})),
      scriptOption(named({QStringLiteral("script")}, QStringLiteral("FILE"))),
      sendOption(named({QStringLiteral("send")}, QStringLiteral("FILE..."))),
      receiveOption(named({QStringLiteral("receive")}, QStringLiteral("DIR"))),
      protocolOption(
          named({QStringLiteral("protocol")}, QStringLiteral("xmodem|xmodem-1k|ymodem|zmodem")))
{
    // The parser is declared before the options, and all of them are initialized by now. The
    // descriptions it gets here are in the language of this moment and serve parsing only;
    // showHelp() makes its own.
    addOptions(parser);
}

void CommandLine::addOptions(QCommandLineParser &to) const
{
    to.setApplicationDescription(tr("Zintar串口调试助手"));
    to.addOption(described(helpOption, tr("显示本帮助")));
    to.addOption(described(versionOption, tr("显示版本号")));
    to.addOption(described(configOption, tr("使用指定的配置文件 (默认为当前目录下的 duru.cfg)")));
    to.addOption(
        described(userConfigOption, tr("把配置文件放在用户配置目录中 (桌面快捷方式使用)")));
    to.addOption(described(portOption, tr("启动时选中并打开这个串口")));
    to.addOption(described(languageOption, tr("界面语言：zh (中文) 或 en (英文)，默认随系统")));
    to.addOption(described(listPortsOption, tr("列出串口列表中的串口 (每行一个) 后退出")));
    to.addOption(described(scriptOption,
                           tr("不开窗口，在 --port 指定的串口上运行这个脚本，日志写到标准输出，"
                              "以脚本的退出码结束")));
    to.addOption(
        described(sendOption, tr("不开窗口，用 --protocol 的协议从 --port 的串口发送文件")));
    to.addOption(described(
        receiveOption, tr("不开窗口，用 --protocol 的协议从 --port 的串口接收文件到这个文件夹")));
    to.addOption(described(protocolOption, tr("--send 和 --receive 使用的文件传输协议")));
}

CommandLine::Outcome CommandLine::parse(const QStringList &arguments)
{
    // main() parses several times with one object, so a mistake from an earlier call must not
    // survive into this one.
    problem = Problem::None;
    problemDetail.clear();
    // The result is held back until the three switches below are checked: "--help --bogus" fails
    // to parse, yet still shows the help.
    const bool parsed = parser.parse(arguments);
    if (parser.isSet(helpOption))
        return ShowHelp;
    if (parser.isSet(versionOption))
        return ShowVersion;
    if (parser.isSet(listPortsOption))
        return ShowPorts;
    if (!parsed) {
        problem = Problem::Parser;
        problemDetail = parser.errorText();
        return Error;
    }
    // The parser itself accepts stray words, so an option value typed without its option (or
    // with a blank in it) would pass unnoticed. After --send they are the further files, as a
    // shell's wildcard gives them.
    if (!parser.positionalArguments().isEmpty() && !parser.isSet(sendOption)) {
        // For example, "--port COM 3" takes "COM" as the port and leaves "3" to be reported. Only
        // the first stray word is named.
        problem = Problem::StrayArgument;
        problemDetail = parser.positionalArguments().constFirst();
        return Error;
    }
    if (parser.isSet(configOption) && parser.isSet(userConfigOption)) {
        problem = Problem::TwoConfigPlaces;
        return Error;
    }
    // languageArgument() is empty both without --lang and for a value it does not accept, so
    // isSet() is needed to tell "--lang fr" from no option.
    if (parser.isSet(languageOption) && languageArgument().isEmpty()) {
        problem = Problem::UnknownLanguage;
        problemDetail = parser.value(languageOption);
        return Error;
    }
    // Testing the value rather than isSet() also refuses a --port given with an empty name.
    if (parser.isSet(scriptOption) && parser.value(portOption).isEmpty()) {
        problem = Problem::ScriptWithoutPort;
        return Error;
    }
    return checkTransfer() ? Run : Error;
}

bool CommandLine::checkTransfer()
{
    if (!asksForTransfer())
        return true;
    // "--send a b" gives "a" as the option's value and "b" as a positional argument, two files in
    // all. Without --send the list is empty, since parse() has already refused stray words.
    const QStringList files = parser.values(sendOption) + parser.positionalArguments();
    // Has no value until parseTransferProtocol() succeeds. The chain below reads it in its last
    // branch only, which is reached after that success, so the order of the branches matters.
    // --protocol without --send or --receive also ends as TransferWithoutProtocol, whose text
    // names both halves.
    TransferProtocol protocol;
    if (parser.isSet(sendOption) && parser.isSet(receiveOption))
        problem = Problem::SendAndReceive;
    else if (!parser.isSet(protocolOption))
        problem = Problem::TransferWithoutProtocol;
    else if (!parseTransferProtocol(parser.value(protocolOption), &protocol))
        problem = Problem::UnknownProtocol;
    else if (!parser.isSet(sendOption) && !parser.isSet(receiveOption))
        problem = Problem::TransferWithoutProtocol;
    else if (parser.value(portOption).isEmpty())
        problem = Problem::TransferWithoutPort;
    else if (files.size() > 1
             && (protocol == TransferProtocol::Xmodem || protocol == TransferProtocol::Xmodem1k))
        problem = Problem::OneFileOnly;
    if (problem != Problem::None) {
        // Set for whichever problem the chain found, though only the texts for UnknownProtocol and
        // OneFileOnly show it.
        problemDetail = parser.value(protocolOption);
        return false;
    }
    // Every file is checked before the run starts, so a wrong name late in the list does not
    // surface halfway through a transfer. A directory fails isFile().
    for (const QString &file : files) {
        const QFileInfo info(file);
        if (!info.isFile() || !info.isReadable()) {
            problem = Problem::UnreadableFile;
            problemDetail = file;
            return false;
        }
    }
    // An empty folder name fails here too, so an accepted --receive leaves receiveFolder filled,
    // which StartOptions::isTransfer() relies on.
    if (parser.isSet(receiveOption) && !QFileInfo(parser.value(receiveOption)).isDir()) {
        problem = Problem::NoFolder;
        problemDetail = parser.value(receiveOption);
        return false;
    }
    return true;
}

bool CommandLine::asksForTransfer() const
{
    // --protocol alone counts, so that forgetting --send or --receive is reported as a transfer
    // mistake instead of opening the window.
    return parser.isSet(sendOption) || parser.isSet(receiveOption) || parser.isSet(protocolOption);
}

StartOptions CommandLine::options() const
{
    // Options that were not given yield empty strings, which is how the readers of StartOptions
    // recognize them.
    StartOptions options;
    options.configFile = parser.value(configOption);
    options.userConfig = parser.isSet(userConfigOption);
    options.port = parser.value(portOption);
    options.language = languageArgument();
    options.script = parser.value(scriptOption);
    if (parser.isSet(sendOption))
        options.sendFiles = parser.values(sendOption) + parser.positionalArguments();
    options.receiveFolder = parser.value(receiveOption);
    options.protocol = parser.value(protocolOption);
    return options;
}

QString CommandLine::languageArgument() const
{
    return languageSetting(parser.value(languageOption));
}

QString CommandLine::errorText() const
{
    // There is no default branch, so a compiler can point out a new Problem that has no text; None
    // falls through to the empty string at the end.
    switch (problem) {
    case Problem::None:
        break;
    case Problem::Parser:
        return problemDetail;
    case Problem::StrayArgument:
        return tr("多余的参数: %1").arg(problemDetail);
    case Problem::TwoConfigPlaces:
        return tr("--config 和 --user-config 不能同时使用");
    case Problem::UnknownLanguage:
        return tr("--lang 只能是 zh 或 en，不能是 %1").arg(problemDetail);
    case Problem::ScriptWithoutPort:
        return tr("--script 需要 --port 指定串口");
    case Problem::TransferWithoutProtocol:
        return tr("--send 或 --receive 要和 --protocol 一起使用");
    case Problem::UnknownProtocol:
        return tr("--protocol 只能是 xmodem、xmodem-1k、ymodem 或 zmodem，不能是 %1")
            .arg(problemDetail);
    case Problem::SendAndReceive:
        return tr("--send 和 --receive 不能同时使用");
    case Problem::TransferWithoutPort:
        return tr("文件传输要用 --port 指定串口");
    case Problem::OneFileOnly:
        return tr("%1 一次只能发送一个文件").arg(problemDetail);
    case Problem::UnreadableFile:
        return tr("无法读取文件 %1").arg(problemDetail);
    case Problem::NoFolder:
        return tr("文件夹不存在：%1").arg(problemDetail);
    }
    return QString();
}

void CommandLine::showPorts()
{
    // The same list, in the same order, as the port box fills itself with.
    MySerialPortInfo ports;
    const QStringList entries = ports.refreshPortList();
    for (const QString &entry : entries) {
        const QString name = MySerialPortInfo::portNameOfEntry(entry);
        // Skips the name and one separating character: with the name "COM3", the entry "COM3 USB
        // Serial" gives mid(5), "USB Serial". An entry that is just the name gives an empty
        // description.
        const QString description = entry.mid(name.size() + 1);
        std::printf(
            "%s\n",
            qUtf8Printable(description.isEmpty() ? name : name + QLatin1Char('\t') + description));
    }
    std::fflush(stdout);
    // Ends the process without unwinding, so the destructors of ports and of the callers' locals
    // do not run.
    std::exit(0);
}

void CommandLine::showHelp(int exitCode)
{
    // A fresh parser, because the member already holds descriptions from construction time and
    // does not accept the same option names twice.
    QCommandLineParser help;
    addOptions(help);
    help.showHelp(exitCode);
}

#include "app/commandline.h"

CommandLine::CommandLine()
    : helpOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("显示本帮助")),
      versionOption({QStringLiteral("v"), QStringLiteral("version")},
                    QStringLiteral("显示版本号")),
      configOption(QStringLiteral("config"),
                   QStringLiteral("使用指定的配置文件 (默认为当前目录下的 duru.cfg)"),
                   QStringLiteral("FILE")),
      userConfigOption(QStringLiteral("user-config"),
                       QStringLiteral("把配置文件放在用户配置目录中 (桌面快捷方式使用)")),
      portOption(QStringLiteral("port"), QStringLiteral("启动时选中并打开这个串口"),
                 QStringLiteral("NAME"))
{
    parser.setApplicationDescription(QStringLiteral("Zintar串口调试助手"));
    for (const QCommandLineOption &option :
         {helpOption, versionOption, configOption, userConfigOption, portOption})
        parser.addOption(option);
}

CommandLine::Outcome CommandLine::parse(const QStringList &arguments)
{
    const bool parsed = parser.parse(arguments);
    if (parser.isSet(helpOption))
        return ShowHelp;
    if (parser.isSet(versionOption))
        return ShowVersion;
    if (!parsed) {
        error = parser.errorText();
        return Error;
    }
    // The parser itself accepts stray words, so an option value typed without its option (or
    // with a blank in it) would pass unnoticed.
    if (!parser.positionalArguments().isEmpty()) {
        error = QStringLiteral("多余的参数: %1").arg(parser.positionalArguments().constFirst());
        return Error;
    }
    if (parser.isSet(configOption) && parser.isSet(userConfigOption)) {
        error = QStringLiteral("--config 和 --user-config 不能同时使用");
        return Error;
    }
    return Run;
}

StartOptions CommandLine::options() const
{
    StartOptions options;
    options.configFile = parser.value(configOption);
    options.userConfig = parser.isSet(userConfigOption);
    options.port = parser.value(portOption);
    return options;
}

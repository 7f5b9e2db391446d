<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>AboutForm</name>
    <message>
        <source>Zintar串口调试助手</source>
        <translation>Zintar Serial Assistant</translation>
    </message>
    <message>
        <source>作者：</source>
        <translation>Author:</translation>
    </message>
    <message>
        <source>Zintar项目组</source>
        <translation>Zintar team</translation>
    </message>
    <message>
        <source>联系：</source>
        <translation>Contact:</translation>
    </message>
    <message>
        <source>QQ群：</source>
        <translation>QQ group:</translation>
    </message>
    <message>
        <source>关注技术趋势：</source>
        <translation>Tech news:</translation>
    </message>
    <message>
        <source>微信号：</source>
        <translation>WeChat:</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Zintar串口调试助手</source>
        <translation>Zintar Serial Assistant</translation>
    </message>
    <message>
        <source>显示本帮助</source>
        <translation>Show this help</translation>
    </message>
    <message>
        <source>显示版本号</source>
        <translation>Show the version</translation>
    </message>
    <message>
        <source>使用指定的配置文件 (默认为当前目录下的 duru.cfg)</source>
        <translation>Use this settings file (default: duru.cfg in the working directory)</translation>
    </message>
    <message>
        <source>把配置文件放在用户配置目录中 (桌面快捷方式使用)</source>
        <translation>Keep the settings in the user&apos;s configuration directory (as the desktop entry does)</translation>
    </message>
    <message>
        <source>启动时选中并打开这个串口</source>
        <translation>Select and open this port at start</translation>
    </message>
    <message>
        <source>界面语言：zh (中文) 或 en (英文)，默认随系统</source>
        <translation>Interface language: zh (Chinese) or en (English); the system&apos;s by default</translation>
    </message>
    <message>
        <source>列出串口列表中的串口 (每行一个) 后退出</source>
        <translation>List the ports of the port box, one a line, and exit</translation>
    </message>
    <message>
        <source>多余的参数: %1</source>
        <translation>Unexpected argument: %1</translation>
    </message>
    <message>
        <source>--config 和 --user-config 不能同时使用</source>
        <translation>--config and --user-config cannot be used together</translation>
    </message>
    <message>
        <source>--lang 只能是 zh 或 en，不能是 %1</source>
        <translation>--lang must be zh or en, not %1</translation>
    </message>
    <message>
        <source>不开窗口，在 --port 指定的串口上运行这个脚本，日志写到标准输出，以脚本的退出码结束</source>
        <translation>Run this script on the port --port names, with no window; print its log to standard output and exit with the script's exit code</translation>
    </message>
    <message>
        <source>--script 需要 --port 指定串口</source>
        <translation>--script needs --port to name the port</translation>
    </message>
    <message>
        <source>不开窗口，用 --protocol 的协议从 --port 的串口发送文件</source>
        <translation>Send files over the --port port by the --protocol protocol, without a window</translation>
    </message>
    <message>
        <source>不开窗口，用 --protocol 的协议从 --port 的串口接收文件到这个文件夹</source>
        <translation>Receive files over the --port port by the --protocol protocol into this folder, without a window</translation>
    </message>
    <message>
        <source>--send 和 --receive 使用的文件传输协议</source>
        <translation>The file-transfer protocol of --send and --receive</translation>
    </message>
    <message>
        <source>--send 或 --receive 要和 --protocol 一起使用</source>
        <translation>--send or --receive must go with --protocol</translation>
    </message>
    <message>
        <source>--protocol 只能是 xmodem、xmodem-1k、ymodem 或 zmodem，不能是 %1</source>
        <translation>--protocol must be xmodem, xmodem-1k, ymodem or zmodem, not %1</translation>
    </message>
    <message>
        <source>--send 和 --receive 不能同时使用</source>
        <translation>--send and --receive cannot be used together</translation>
    </message>
    <message>
        <source>文件传输要用 --port 指定串口</source>
        <translation>A file transfer needs the port given by --port</translation>
    </message>
    <message>
        <source>%1 一次只能发送一个文件</source>
        <translation>%1 sends one file at a time</translation>
    </message>
    <message>
        <source>无法读取文件 %1</source>
        <translation>Cannot read the file %1</translation>
    </message>
    <message>
        <source>文件夹不存在：%1</source>
        <translation>No such folder: %1</translation>
    </message>
</context>
<context>
    <name>DeviceHolders</name>
    <message>
        <source>串口同时被其他程序打开：%1</source>
        <translation>port also open in: %1</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
</context>
<context>
    <name>FeedBackForm</name>
    <message>
        <source>提交</source>
        <translation>Submit</translation>
    </message>
    <message>
        <source>请输入有效内容</source>
        <translation>Please enter some text</translation>
    </message>
    <message>
        <source>未配置服务器</source>
        <translation>No server configured</translation>
    </message>
    <message>
        <source>提交成功</source>
        <translation>Submitted</translation>
    </message>
</context>
<context>
    <name>FileSendJob</name>
    <message>
        <source>文件无法读取</source>
        <translation>Cannot read the file</translation>
    </message>
    <message>
        <source>读取文件出错</source>
        <translation>Error reading the file</translation>
    </message>
    <message>
        <source>文件在发送中变短了</source>
        <translation>The file got shorter while being sent</translation>
    </message>
    <message>
        <source>不是普通文件，无法发送</source>
        <translation>Not a regular file; it cannot be sent</translation>
    </message>
</context>
<context>
    <name>HighlightRules</name>
    <message>
        <source>表达式不能为空</source>
        <translation>The expression is empty</translation>
    </message>
    <message>
        <source>表达式无效（第%1个字符）：%2</source>
        <translation>Invalid expression (at character %1): %2</translation>
    </message>
</context>
<context>
    <name>HighlightRulesForm</name>
    <message>
        <source>正则表达式，例如 error|fail</source>
        <translation>Regular expression, e.g. error|fail</translation>
    </message>
    <message>
        <source>文字颜色</source>
        <translation>Text colour</translation>
    </message>
    <message>
        <source>整行背景</source>
        <translation>Whole line background</translation>
    </message>
    <message>
        <source>区分大小写</source>
        <translation>Case sensitive</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>修改</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>最多%1条规则</source>
        <translation>At most %1 rules</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>配置文件损坏，已备份为 %1</source>
        <translation>Settings file damaged, kept as %1</translation>
    </message>
    <message>
        <source>配置文件损坏且无法备份，本次设置不会保存</source>
        <translation>Settings file damaged and cannot be kept aside; settings of this run will not be saved</translation>
    </message>
    <message>
        <source>配置文件不是普通文件，本次设置不会保存</source>
        <translation>Settings file is not a regular file; settings of this run will not be saved</translation>
    </message>
    <message>
        <source>配置文件超过16MB，本次设置不会保存</source>
        <translation>Settings file is over 16 MB; settings of this run will not be saved</translation>
    </message>
    <message>
        <source>Zintar串口调试助手 V</source>
        <translation>Zintar Serial Assistant V</translation>
    </message>
    <message>
        <source>可以输入 0.1, 1, 10 等数值</source>
        <translation>Enter a value such as 0.1, 1 or 10</translation>
    </message>
    <message>
        <source>休息</source>
        <translation>Relax</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>请输入您的Bug反馈或建议</source>
        <translation>Please enter your bug report or suggestion</translation>
    </message>
    <message>
        <source>有新版本，请前往%1下载</source>
        <translation>A new version is out, download it from %1</translation>
    </message>
    <message>
        <source>该版本已经是最新版本</source>
        <translation>This is the newest version</translation>
    </message>
    <message>
        <source>串口已关闭</source>
        <translation>Port closed</translation>
    </message>
    <message>
        <source>打开串口</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>当前没有串口</source>
        <translation>No port</translation>
    </message>
    <message>
        <source>%1打开成功</source>
        <translation>%1 opened</translation>
    </message>
    <message>
        <source>关闭串口</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>%1打开失败</source>
        <translation>%1 failed to open</translation>
    </message>
    <message>
        <source>：</source>
        <translation>: </translation>
    </message>
    <message>
        <source>%1串口已断开</source>
        <translation>%1 disconnected</translation>
    </message>
    <message>
        <source>%1已重新连接</source>
        <translation>%1 reconnected</translation>
    </message>
    <message>
        <source>%1已被移除  </source>
        <translation>%1removed  </translation>
    </message>
    <message>
        <source>新添加%1</source>
        <translation>added %1</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>输入不能为空</source>
        <translation>Nothing to send</translation>
    </message>
    <message>
        <source>串口未打开</source>
        <translation>Port not open</translation>
    </message>
    <message>
        <source>请输入有效的16进制格式，如 1F 0A 23 或者 1F0A23</source>
        <translation>Enter valid hex, such as 1F 0A 23 or 1F0A23</translation>
    </message>
    <message>
        <source>输入框没有有效数据</source>
        <translation>Nothing to send</translation>
    </message>
    <message>
        <source>输入有效的16进制格式，如 1F 0A 23</source>
        <translation>Enter valid hex, such as 1F 0A 23</translation>
    </message>
    <message>
        <source>请输入有效的16进制格式，如 1F 0A 23</source>
        <translation>Enter valid hex, such as 1F 0A 23</translation>
    </message>
    <message>
        <source>工具箱</source>
        <translation>Toolbox</translation>
    </message>
    <message>
        <source>保存输出到文件</source>
        <translation>Save the output to a file</translation>
    </message>
    <message>
        <source>本本文件(*txt)</source>
        <translation>Text files (*txt)</translation>
    </message>
    <message>
        <source>没有选择保存文件</source>
        <translation>No file chosen</translation>
    </message>
    <message>
        <source>打开文件失败</source>
        <translation>Cannot open the file</translation>
    </message>
    <message>
        <source>波形显示…</source>
        <translation>Plot…</translation>
    </message>
    <message>
        <source>正在发送文件</source>
        <translation>Sending a file</translation>
    </message>
    <message>
        <source>选择要发送的文件</source>
        <translation>Choose the file to send</translation>
    </message>
    <message>
        <source>所有文件 (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>文件无法读取</source>
        <translation>Cannot read the file</translation>
    </message>
    <message>
        <source>文件为空</source>
        <translation>The file is empty</translation>
    </message>
    <message>
        <source>[文件] %1（%2 字节）</source>
        <translation>[file] %1 (%2 bytes)</translation>
    </message>
    <message>
        <source>发送文件</source>
        <translation>Send file</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>%1
已发送 %2 / %3 字节
剩余时间 %4</source>
        <translation>%1
Sent %2 / %3 bytes
Time left %4</translation>
    </message>
    <message>
        <source>文件发送完成</source>
        <translation>File sent</translation>
    </message>
    <message>
        <source>查找…</source>
        <translation>Find…</translation>
    </message>
    <message>
        <source>清空接收</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>清空接收（Ctrl+L）</source>
        <translation>Clear (Ctrl+L)</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>保存显示内容…</source>
        <translation>Save shown text…</translation>
    </message>
    <message>
        <source>保存原始数据…</source>
        <translation>Save raw data…</translation>
    </message>
    <message>
        <source>保存显示内容</source>
        <translation>Save shown text</translation>
    </message>
    <message>
        <source>文本文件 (*.txt)</source>
        <translation>Text files (*.txt)</translation>
    </message>
    <message>
        <source>保存原始数据</source>
        <translation>Save raw data</translation>
    </message>
    <message>
        <source>保存成功</source>
        <translation>Saved</translation>
    </message>
    <message>
        <source>保存失败</source>
        <translation>Save failed</translation>
    </message>
    <message>
        <source>发送（Ctrl+Enter）</source>
        <translation>Send (Ctrl+Enter)</translation>
    </message>
    <message>
        <source>发送文件…</source>
        <translation>Send file…</translation>
    </message>
    <message>
        <source>发送时追加校验</source>
        <translation>Append check</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
    <message>
        <source>累加和(1字节)</source>
        <translation>Sum (1 byte)</translation>
    </message>
    <message>
        <source>配置文件无法写入，本次设置不会保存</source>
        <translation>Settings file cannot be written; settings of this run will not be saved</translation>
    </message>
    <message>
        <source>原始数据 (*.bin)</source>
        <translation>Raw data (*.bin)</translation>
    </message>
    <message>
        <source>写入文件失败：%1</source>
        <translation>Writing the file failed: %1</translation>
    </message>
    <message>
        <source>网络端口…</source>
        <translation>Network port…</translation>
    </message>
    <message>
        <source>删除此网络端口</source>
        <translation>Remove this network port</translation>
    </message>
    <message>
        <source>脚本…</source>
        <translation>Script…</translation>
    </message>
    <message>
        <source>%1打开成功，</source>
        <translation>%1 opened, </translation>
    </message>
    <message>
        <source>[文件] %1（%2）</source>
        <translation>[file] %1 (%2)</translation>
    </message>
    <message>
        <source>，</source>
        <translation>, </translation>
    </message>
    <message>
        <source>高亮规则</source>
        <translation>Highlight rules</translation>
    </message>
    <message>
        <source>文件传输</source>
        <translation>File transfer</translation>
    </message>
    <message>
        <source>正在传输</source>
        <translation>A transfer is running</translation>
    </message>
    <message>
        <source>文件传输开始：%1 发送 %2</source>
        <translation>File transfer started: %1 sending %2</translation>
    </message>
    <message>
        <source>文件传输开始：%1 接收到 %2</source>
        <translation>File transfer started: %1 receiving into %2</translation>
    </message>
    <message>
        <source>%1 发送</source>
        <translation>%1 send</translation>
    </message>
    <message>
        <source>%1 接收</source>
        <translation>%1 receive</translation>
    </message>
</context>
<context>
    <name>MainWindowUi</name>
    <message>
        <source>串口号</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud</translation>
    </message>
    <message>
        <source>流   控</source>
        <translation>Flow</translation>
    </message>
    <message>
        <source>更多设置</source>
        <translation>More</translation>
    </message>
    <message>
        <source>打开串口</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Hex显示</source>
        <translation>Hex Rx</translation>
    </message>
    <message>
        <source>Hex发送</source>
        <translation>Hex Tx</translation>
    </message>
    <message>
        <source>接收到文件</source>
        <translation>Save to file</translation>
    </message>
    <message>
        <source>自动加换行</source>
        <translation>Add CRLF</translation>
    </message>
    <message>
        <source>过滤</source>
        <translation>Only</translation>
    </message>
    <message>
        <source>定时发送</source>
        <translation>Repeat</translation>
    </message>
    <message>
        <source>历史发送</source>
        <translation>History</translation>
    </message>
    <message>
        <source>休息</source>
        <translation>Relax</translation>
    </message>
    <message>
        <source>自动换行只对Hex模式有效，时间戳对所有模式有效</source>
        <translation>Line wrapping applies to hex only, time stamps to every mode</translation>
    </message>
    <message>
        <source>菜单</source>
        <translation>Menu</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>清除接收</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>自动回复</source>
        <translation>Auto reply</translation>
    </message>
    <message>
        <source>自动分帧</source>
        <translation>Frames</translation>
    </message>
</context>
<context>
    <name>MoreMenuForm</name>
    <message>
        <source>更多功能</source>
        <translation>More functions</translation>
    </message>
    <message>
        <source>多窗口发送</source>
        <translation>Multi-send</translation>
    </message>
    <message>
        <source>自动回复设置</source>
        <translation>Auto reply</translation>
    </message>
    <message>
        <source>工具箱</source>
        <translation>Toolbox</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Bug反馈</source>
        <translation>Feedback</translation>
    </message>
    <message>
        <source>检查新版本</source>
        <translation>Check updates</translation>
    </message>
    <message>
        <source>帮助文档</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>未配置服务器</source>
        <translation>No server configured</translation>
    </message>
</context>
<context>
    <name>MoreSpSettingForm</name>
    <message>
        <source>数 据 位</source>
        <translation>Data bits</translation>
    </message>
    <message>
        <source>停 止 位</source>
        <translation>Stop bits</translation>
    </message>
    <message>
        <source>奇偶校验</source>
        <translation>Parity</translation>
    </message>
    <message>
        <source>断开后自动重连</source>
        <translation>Reconnect</translation>
    </message>
    <message>
        <source>打开串口时及打开期间 DTR 线的状态</source>
        <translation>State of the DTR line when and while the port is open</translation>
    </message>
    <message>
        <source>打开串口时及打开期间 RTS 线的状态（硬件流控时由驱动控制）</source>
        <translation>State of the RTS line when and while the port is open (the driver sets it under hardware flow control)</translation>
    </message>
    <message>
        <source>发送Break</source>
        <translation>Break</translation>
    </message>
    <message>
        <source>线路保持 Break 状态 250 毫秒，仅在串口打开时可用</source>
        <translation>Holds the line in break for 250 ms; only while the port is open</translation>
    </message>
    <message>
        <source>网络端口…</source>
        <translation>Network port…</translation>
    </message>
    <message>
        <source>把 TCP、UDP 或远程串口（RFC 2217）连接加入端口列表</source>
        <translation>Add a TCP, UDP or remote serial port (RFC 2217) connection to the port list</translation>
    </message>
</context>
<context>
    <name>MultiSendForm</name>
    <message>
        <source>多窗口发送</source>
        <translation>Multi-send</translation>
    </message>
</context>
<context>
    <name>MultiSendItemForm</name>
    <message>
        <source>输入内容不是有效的16进制数据</source>
        <translation>Not valid hex data</translation>
    </message>
    <message>
        <source>串口未打开</source>
        <translation>Port not open</translation>
    </message>
    <message>
        <source>输入框内容不能为空</source>
        <translation>Nothing to send</translation>
    </message>
</context>
<context>
    <name>MySerialPortInfo</name>
    <message>
        <source>虚拟串口</source>
        <translation>Virtual port</translation>
    </message>
</context>
<context>
    <name>NetConnection</name>
    <message>
        <source>连接被拒绝</source>
        <translation>connection refused</translation>
    </message>
    <message>
        <source>找不到主机“%1”</source>
        <translation>host &quot;%1&quot; not found</translation>
    </message>
    <message>
        <source>地址已被占用</source>
        <translation>address already in use</translation>
    </message>
    <message>
        <source>本机没有这个地址</source>
        <translation>this machine has no such address</translation>
    </message>
    <message>
        <source>权限不足</source>
        <translation>permission denied</translation>
    </message>
    <message>
        <source>网络出错（%1）</source>
        <translation>network error (%1)</translation>
    </message>
    <message>
        <source>连接超时</source>
        <translation>connection timed out</translation>
    </message>
    <message>
        <source>服务器没有应答</source>
        <translation>the server did not answer</translation>
    </message>
    <message>
        <source>连接被对方关闭</source>
        <translation>connection closed by the peer</translation>
    </message>
    <message>
        <source>无效的地址“%1”</source>
        <translation>invalid address &quot;%1&quot;</translation>
    </message>
    <message>
        <source>服务器不支持远程串口（RFC 2217），串口参数不会生效，按普通数据流继续</source>
        <translation>The server does not support remote serial ports (RFC 2217): line settings will have no effect; going on as a plain data stream</translation>
    </message>
    <message>
        <source>已拒绝 %1 的连接：同一时间只接受一个客户端</source>
        <translation>Refused the connection from %1: one client at a time</translation>
    </message>
    <message>
        <source>客户端 %1 已连接</source>
        <translation>Client %1 connected</translation>
    </message>
    <message>
        <source>客户端 %1 已断开</source>
        <translation>client %1 disconnected</translation>
    </message>
</context>
<context>
    <name>NetPortForm</name>
    <message>
        <source>网络端口</source>
        <translation>Network port</translation>
    </message>
    <message>
        <source>远程串口 (RFC 2217)</source>
        <translation>Remote serial port (RFC 2217)</translation>
    </message>
    <message>
        <source>TCP 客户端</source>
        <translation>TCP client</translation>
    </message>
    <message>
        <source>TCP 服务器</source>
        <translation>TCP server</translation>
    </message>
    <message>
        <source>UDP</source>
        <translation>UDP</translation>
    </message>
    <message>
        <source>主机</source>
        <translation>Host</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>端口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>请填写主机</source>
        <translation>Enter a host</translation>
    </message>
    <message>
        <source>端口应在 1 到 65535 之间</source>
        <translation>The port must be between 1 and 65535</translation>
    </message>
</context>
<context>
    <name>PlotCanvas</name>
    <message>
        <source>等待数据…</source>
        <translation>Waiting for data…</translation>
    </message>
</context>
<context>
    <name>PlotForm</name>
    <message>
        <source>波形显示</source>
        <translation>Plot</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>保存为CSV…</source>
        <translation>Save CSV…</translation>
    </message>
    <message>
        <source>保存为图片…</source>
        <translation>Save image…</translation>
    </message>
    <message>
        <source>时间窗口</source>
        <translation>Window</translation>
    </message>
    <message>
        <source> 秒</source>
        <translation> s</translation>
    </message>
    <message>
        <source>最多%1条曲线，其余名称已忽略</source>
        <translation>At most %1 curves; the other names are ignored</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>保存为CSV</source>
        <translation>Save as CSV</translation>
    </message>
    <message>
        <source>CSV文件(*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>已保存</source>
        <translation>Saved</translation>
    </message>
    <message>
        <source>保存失败</source>
        <translation>Save failed</translation>
    </message>
    <message>
        <source>保存为图片</source>
        <translation>Save as image</translation>
    </message>
    <message>
        <source>PNG图片(*.png)</source>
        <translation>PNG images (*.png)</translation>
    </message>
</context>
<context>
    <name>PortErrors</name>
    <message>
        <source>串口不存在</source>
        <translation>no such port</translation>
    </message>
    <message>
        <source>串口被其他程序占用</source>
        <translation>port in use by another program</translation>
    </message>
    <message>
        <source>权限不足（请将用户加入 dialout 组）</source>
        <translation>permission denied (add the user to the dialout group)</translation>
    </message>
    <message>
        <source>权限不足</source>
        <translation>permission denied</translation>
    </message>
</context>
<context>
    <name>RecvFindBar</name>
    <message>
        <source>查找</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>查找（Ctrl+F）：回车下一个，Shift+回车上一个</source>
        <translation>Find (Ctrl+F): Enter for the next, Shift+Enter for the previous</translation>
    </message>
    <message>
        <source>上一个</source>
        <translation>Prev</translation>
    </message>
    <message>
        <source>上一个（Shift+Enter）</source>
        <translation>Previous (Shift+Enter)</translation>
    </message>
    <message>
        <source>下一个</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>下一个（Enter）</source>
        <translation>Next (Enter)</translation>
    </message>
    <message>
        <source>区分大小写</source>
        <translation>Case</translation>
    </message>
    <message>
        <source>关闭（Esc）</source>
        <translation>Close (Esc)</translation>
    </message>
</context>
<context>
    <name>RecvRender</name>
    <message>
        <source>收</source>
        <translation>Rx</translation>
    </message>
    <message>
        <source>发</source>
        <translation>Tx</translation>
    </message>
</context>
<context>
    <name>ScriptForm</name>
    <message>
        <source>脚本</source>
        <translation>Script</translation>
    </message>
    <message>
        <source>最近的脚本</source>
        <translation>Recent scripts</translation>
    </message>
    <message>
        <source>运行</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>// 例如：
send(&quot;PING\r\n&quot;);
log(expect(/PONG/, 1000));</source>
        <translation>// For example:
send(&quot;PING\r\n&quot;);
log(expect(/PONG/, 1000));</translation>
    </message>
    <message>
        <source>脚本为空</source>
        <translation>The script is empty</translation>
    </message>
    <message>
        <source>运行中…</source>
        <translation>Running…</translation>
    </message>
    <message>
        <source>第 %1 行出错：%2</source>
        <translation>Error on line %1: %2</translation>
    </message>
    <message>
        <source>出错：%1</source>
        <translation>Error: %1</translation>
    </message>
    <message>
        <source>已停止</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>已结束，退出码 %1</source>
        <translation>Ended, exit code %1</translation>
    </message>
</context>
<context>
    <name>ScriptRun</name>
    <message>
        <source>需要字节数组或文本，得到的是 %1</source>
        <translation>Expected an array of bytes or a text, got %1</translation>
    </message>
    <message>
        <source>字节须为 0 到 255 的整数，[%1] 是 %2</source>
        <translation>Bytes must be whole numbers from 0 to 255; [%1] is %2</translation>
    </message>
    <message>
        <source>无效的正则表达式 /%1/：%2</source>
        <translation>Invalid regular expression /%1/: %2</translation>
    </message>
    <message>
        <source>毫秒数无效：%1</source>
        <translation>Invalid number of milliseconds: %1</translation>
    </message>
    <message>
        <source>端口未打开</source>
        <translation>The port is not open</translation>
    </message>
    <message>
        <source>无效的十六进制：%1</source>
        <translation>Invalid hex: %1</translation>
    </message>
    <message>
        <source>等待 /%1/ 超时（%2 毫秒）</source>
        <translation>Timed out waiting for /%1/ (%2 ms)</translation>
    </message>
    <message>
        <source>退出码须为 0 到 255 的整数：%1</source>
        <translation>The exit code must be a whole number from 0 to 255: %1</translation>
    </message>
    <message>
        <source>onFrame 需要一个函数</source>
        <translation>onFrame needs a function</translation>
    </message>
    <message>
        <source>%1 没有属性 %2</source>
        <translation>%1 has no property %2</translation>
    </message>
    <message>
        <source>打开端口失败：%1</source>
        <translation>Cannot open the port: %1</translation>
    </message>
    <message>
        <source>打开端口超时</source>
        <translation>Timed out opening the port</translation>
    </message>
    <message>
        <source>port.%1 的值无效：%2</source>
        <translation>Invalid value for port.%1: %2</translation>
    </message>
    <message>
        <source>端口不接受 port.%1 = %2</source>
        <translation>The port refused port.%1 = %2</translation>
    </message>
</context>
<context>
    <name>SendAutoReplyForm</name>
    <message>
        <source>自动回复</source>
        <translation>Auto reply</translation>
    </message>
    <message>
        <source>增加新的单元</source>
        <translation>Add a rule</translation>
    </message>
</context>
<context>
    <name>SendAutoReplyItemForm</name>
    <message>
        <source>判断条件不能为空</source>
        <translation>The condition cannot be empty</translation>
    </message>
    <message>
        <source>输入内容不是有效的16进制数据</source>
        <translation>Not valid hex data</translation>
    </message>
    <message>
        <source>如果收到的字符串包含：</source>
        <translation>If the received data contains:</translation>
    </message>
    <message>
        <source>那么发送以下数据:</source>
        <translation>then send:</translation>
    </message>
</context>
<context>
    <name>Session</name>
    <message>
        <source>串口已关闭</source>
        <translation>Port closed</translation>
    </message>
    <message>
        <source>正在传输</source>
        <translation>A transfer is running</translation>
    </message>
    <message>
        <source>串口未打开</source>
        <translation>Port not open</translation>
    </message>
    <message>
        <source>文件发送中断：已发送 %1 / %2 字节</source>
        <translation>File send cut short: %1 of %2 bytes sent</translation>
    </message>
    <message>
        <source>没有客户端连接，未发送</source>
        <translation>No client is connected: nothing was sent</translation>
    </message>
    <message>
        <source>文件发送已取消：已发送 %1 / %2 字节</source>
        <translation>File send cancelled: %1 of %2 bytes sent</translation>
    </message>
</context>
<context>
    <name>SettingForm</name>
    <message>
        <source>自动分帧间隔时间 :</source>
        <translation>Frame gap:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>注意，轻易不要修改该值，修改此值会影响自动分帧的效果。只有出现本来一帧数据被分成两帧收到的情况，才需要增大该值，如果出现两帧合为一帧收到的情况，则需要减小该值。该值设置的最小值为5毫秒，最大值为100毫秒默认值为10毫秒。</source>
        <translation>Note: change this value with care, it decides where frames are split. Raise it only when one frame arrives as two; lower it when two frames arrive as one. It ranges from 5 ms to 100 ms; the default is 10 ms.</translation>
    </message>
    <message>
        <source>解析ANSI颜色</source>
        <translation>Show ANSI colours</translation>
    </message>
    <message>
        <source>把设备发来的ANSI转义序列显示为颜色；关闭时按原样显示这些字节</source>
        <translation>Show the ANSI escape sequences a device sends as colours; when off, they are shown as the bytes they are</translation>
    </message>
</context>
<context>
    <name>SpWork</name>
    <message>
        <source>串口已关闭</source>
        <translation>Port closed</translation>
    </message>
    <message>
        <source>正在发送文件</source>
        <translation>Sending a file</translation>
    </message>
    <message>
        <source>串口未打开</source>
        <translation>Port not open</translation>
    </message>
    <message>
        <source>正在传输</source>
        <translation>A transfer is running</translation>
    </message>
    <message>
        <source>已取消</source>
        <translation>Cancelled</translation>
    </message>
</context>
<context>
    <name>ToolBoxForm</name>
    <message>
        <source>累加和</source>
        <translation>Sum</translation>
    </message>
    <message>
        <source>异或(XOR)</source>
        <translation>XOR</translation>
    </message>
    <message>
        <source>校验和字节数 :</source>
        <translation>Sum bytes:</translation>
    </message>
    <message>
        <source>请输入要计算的数据(Hex格式) :</source>
        <translation>Data to check (hex):</translation>
    </message>
    <message>
        <source>计算结果为：</source>
        <translation>Result:</translation>
    </message>
    <message>
        <source>请输入正确的16进制数据</source>
        <translation>Please enter valid hex data</translation>
    </message>
    <message>
        <source>校验算法 :</source>
        <translation>Algorithm:</translation>
    </message>
    <message>
        <source>发送顺序：%1</source>
        <translation>Wire order: %1</translation>
    </message>
</context>
<context>
    <name>TransferText</name>
    <message>
        <source>已取消</source>
        <translation>Cancelled</translation>
    </message>
    <message>
        <source>对方取消了传输</source>
        <translation>the other side cancelled</translation>
    </message>
    <message>
        <source>对方无响应</source>
        <translation>no answer from the other side</translation>
    </message>
    <message>
        <source>重试次数过多</source>
        <translation>too many retries</translation>
    </message>
    <message>
        <source>对方不合协议</source>
        <translation>the other side broke the protocol</translation>
    </message>
    <message>
        <source>文件无法读写</source>
        <translation>a file could not be read or written</translation>
    </message>
    <message>
        <source>文件传输完成：%1 字节，用时 %2 秒</source>
        <translation>File transfer complete: %1 bytes in %2 s</translation>
    </message>
    <message>
        <source>文件传输失败：%1，%2 字节，用时 %3 秒</source>
        <translation>File transfer failed: %1, %2 bytes in %3 s</translation>
    </message>
    <message>
        <source>，重试 %1 次</source>
        <translation>, %1 retries</translation>
    </message>
    <message>
        <source>，未收完的部分在 %1</source>
        <translation>, the incomplete part is in %1</translation>
    </message>
    <message>
        <source>，XMODEM 文件末尾保留了发送方的填充</source>
        <translation>, the XMODEM file keeps the sender's padding at its end</translation>
    </message>
    <message>
        <source>%1：%2 字节，%3 字节/秒，重试 %4 次</source>
        <translation>%1: %2 bytes, %3 bytes/s, %4 retries</translation>
    </message>
    <message>
        <source>，还需 %1 秒</source>
        <translation>, %1 s left</translation>
    </message>
    <message>
        <source>%1打开失败：%2</source>
        <translation>%1 failed to open: %2</translation>
    </message>
    <message>
        <source>连接断开：%1</source>
        <translation>Connection lost: %1</translation>
    </message>
    <message>
        <source>%1 接收到 %2</source>
        <translation>%1 receiving into %2</translation>
    </message>
    <message>
        <source>%1 发送 %2 个文件</source>
        <translation>%1 sending %2 file(s)</translation>
    </message>
</context>
<context>
    <name>TransferDialog</name>
    <message>
        <source>文件传输</source>
        <translation>File transfer</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>接收</source>
        <translation>Receive</translation>
    </message>
    <message>
        <source>选择文件…</source>
        <translation>Choose files…</translation>
    </message>
    <message>
        <source>选择文件夹…</source>
        <translation>Choose folder…</translation>
    </message>
    <message>
        <source>设备开始 ZMODEM 发送时自动接收</source>
        <translation>Receive by itself when the device starts a ZMODEM send</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>协议</source>
        <translation>Protocol</translation>
    </message>
    <message>
        <source>方向</source>
        <translation>Direction</translation>
    </message>
    <message>
        <source>发送的文件</source>
        <translation>Files to send</translation>
    </message>
    <message>
        <source>接收到</source>
        <translation>Receive into</translation>
    </message>
    <message>
        <source>选择要发送的文件</source>
        <translation>Choose the files to send</translation>
    </message>
    <message>
        <source>选择接收文件夹</source>
        <translation>Choose the folder to receive into</translation>
    </message>
    <message>
        <source>XMODEM 一次只能发送一个文件</source>
        <translation>XMODEM sends one file at a time</translation>
    </message>
    <message>
        <source>XMODEM 不传文件名和大小：收到的文件名为 xmodem.bin，末尾保留发送方的填充</source>
        <translation>XMODEM carries no name or size: the file received is xmodem.bin and keeps the sender's padding at its end</translation>
    </message>
</context>
<context>
    <name>TransferProgressWindow</name>
    <message>
        <source>取消传输</source>
        <translation>Cancel transfer</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>已传</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>速度</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>剩余时间</source>
        <translation>Time left</translation>
    </message>
    <message>
        <source>重试</source>
        <translation>Retries</translation>
    </message>
    <message>
        <source>%1 (%2/%3)</source>
        <translation>%1 (%2/%3)</translation>
    </message>
    <message>
        <source>%1 / %2 字节</source>
        <translation>%1 / %2 bytes</translation>
    </message>
    <message>
        <source>%1 字节</source>
        <translation>%1 bytes</translation>
    </message>
    <message>
        <source>%1 字节/秒</source>
        <translation>%1 bytes/s</translation>
    </message>
    <message>
        <source>%1 秒</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>未知</source>
        <translation>unknown</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>用法见 zintar --help</source>
        <translation>See zintar --help for usage</translation>
    </message>
    <message>
        <source>Zintar串口调试助手</source>
        <translation>Zintar Serial Assistant</translation>
    </message>
    <message>
        <source>串口列表中没有 %1</source>
        <translation>%1 is not in the port list</translation>
    </message>
    <message>
        <source>无法读取脚本 %1：%2</source>
        <translation>Cannot read the script %1: %2</translation>
    </message>
    <message>
        <source>脚本 %1 太大</source>
        <translation>The script %1 is too big</translation>
    </message>
    <message>
        <source>第 %1 行出错：%2</source>
        <translation>Error on line %1: %2</translation>
    </message>
    <message>
        <source>出错：%1</source>
        <translation>Error: %1</translation>
    </message>
    <message>
        <source>%1打开失败</source>
        <translation>%1 failed to open</translation>
    </message>
    <message>
        <source>：</source>
        <translation>: </translation>
    </message>
</context>
</TS>

<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CMainDialog</name>
    <message>
        <location filename="../../ui/main_dialog_window.cpp" line="57"/>
        <source>&amp;Schedule</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../ui/main_dialog_window.cpp" line="59"/>
        <source>&amp;Preview…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../ui/main_dialog_window.cpp" line="65"/>
        <source>&amp;Stop schedule</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../ui/main_dialog_window.cpp" line="67"/>
        <source>Open run &amp;log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../ui/main_dialog_window.cpp" line="68"/>
        <source>&amp;Roll back…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../ui/main_dialog_window.cpp" line="70"/>
        <source>R&amp;ules…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../ui/main_dialog_window.cpp" line="77"/>
        <source>O&amp;wn settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../ui/main_dialog_window.cpp" line="78"/>
        <source>Shows the window&apos;s own settings again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../ui/main_dialog_window.cpp" line="83"/>
        <source>Job &amp;options…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../ui/main_dialog_window.cpp" line="86"/>
        <source>&amp;Jobs…</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DialogTemplate</name>
    <message>
        <location filename="../about_dialog_template.cpp" line="10"/>
        <source>About Tidewell</source>
        <translation>关于 Tidewell</translation>
    </message>
    <message>
        <location filename="../about_dialog_template.cpp" line="20"/>
        <source>Tidewell version %1</source>
        <translation>Tidewell %1 版</translation>
    </message>
    <message>
        <location filename="../about_dialog_template.cpp" line="29"/>
        <source>Scheduled web page update and upload tool</source>
        <translation>网页定时更新与上传工具</translation>
    </message>
    <message>
        <location filename="../about_dialog_template.cpp" line="38"/>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>StringTable</name>
    <message>
        <location filename="../string_table.cpp" line="10"/>
        <source>&amp;About Tidewell...</source>
        <translation>关于 Tidewell(&amp;A)...</translation>
    </message>
    <message>
        <location filename="../string_table.cpp" line="12"/>
        <source>Windows sockets initialization failed.</source>
        <translation>Windows 通信端口初始化失败。</translation>
    </message>
</context>
</TS>

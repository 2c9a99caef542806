<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>DemoHost</name>
    <message numerus="yes">
        <source>%n style library(s)</source>
        <translation>
            <numerusform>%n 个符号库</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n sample layer(s)</source>
        <translation>
            <numerusform>%n 个示例图层</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DemoWindow</name>
    <message>
        <source>&amp;Template</source>
        <translation>模板(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Check against the map</source>
        <translation>对照地图检查(&amp;C)</translation>
    </message>
    <message>
        <source>Symbolic mapping demo</source>
        <translation>符号化采集演示</translation>
    </message>
    <message>
        <source>Library messages</source>
        <translation>库消息</translation>
    </message>
    <message>
        <source>Pick a feature class, then click on the map. Loaded: %1</source>
        <translation>请选择要素类，然后在地图上点击。已加载：%1</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>文件(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>退出(&amp;Q)</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>视图(&amp;V)</translation>
    </message>
    <message>
        <source>Symbolic mapping &amp;panel</source>
        <translation>符号化采集面板(&amp;P)</translation>
    </message>
    <message>
        <source>F9</source>
        <translation>F9</translation>
    </message>
    <message>
        <source>Zoom to &amp;extent</source>
        <translation>缩放至全图(&amp;E)</translation>
    </message>
    <message>
        <source>Zoom &amp;in</source>
        <translation>放大(&amp;I)</translation>
    </message>
    <message>
        <source>Zoom &amp;out</source>
        <translation>缩小(&amp;O)</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>帮助(&amp;H)</translation>
    </message>
    <message>
        <source>&amp;How to capture</source>
        <translation>如何采集(&amp;H)</translation>
    </message>
    <message>
        <source>View</source>
        <translation>视图</translation>
    </message>
    <message>
        <source>How to capture</source>
        <translation>如何采集</translation>
    </message>
    <message>
        <source>Double-click a feature class in the panel, or click one of its symbols, to start capturing it.

Point classes: a click places a point.
Line and area classes: clicks add vertices; a double-click or Return finishes the shape; Escape drops it.

Drag with the middle or right button to pan, turn the wheel to zoom, press Home to see everything.

Template &gt; Management opens the template manager: check classes, press &quot;Associate dataset&quot; to give them a layer of the map or a shape file of the data folder (the open button) and a render field, pick the symbol library, and press Ok to save; the panel follows the saved template.</source>
        <translation>在面板中双击要素类，或点击其符号，即可开始采集。

点类：单击放置一个点。
线类和面类：单击添加顶点；双击或按回车完成图形；按 Esc 放弃。

用中键或右键拖动以平移，滚动滚轮以缩放，按 Home 查看全图。

“模板 ▸ 管理”打开模板管理器：勾选要素类，点击“关联数据集”为其指定地图图层或数据文件夹中的 Shape 文件（打开按钮）以及渲染字段，选择符号库，然后点击“确定”保存；面板随即显示保存后的模板。</translation>
    </message>
    <message>
        <source>x %1  y %2</source>
        <translation>x %1  y %2</translation>
    </message>
</context>
</TS>

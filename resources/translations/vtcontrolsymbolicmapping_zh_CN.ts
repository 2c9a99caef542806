<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>TemplateReadError</name>
    <message>
        <source>%1 (line %2, column %3)</source>
        <translation>%1（第 %2 行，第 %3 列）</translation>
    </message>
</context>
<context>
    <name>VTAssociateDatasetDialog</name>
    <message>
        <source>Import from shape file</source>
        <translation>从 Shape 文件导入</translation>
    </message>
</context>
<context>
    <name>VTAssociateDatasetDialogBase</name>
    <message>
        <source>Associate dataset</source>
        <translation>关联数据集</translation>
    </message>
    <message>
        <source>Associate dataset for the selected features:</source>
        <translation>为选中的要素关联数据集：</translation>
    </message>
    <message>
        <source>From shape file</source>
        <translation>从 Shape 文件添加</translation>
    </message>
    <message>
        <source>Specified render filed:</source>
        <translation>指定渲染字段：</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>VTCatalogueSettings</name>
    <message>
        <source>%1 (PostgreSQL, schema %2)</source>
        <translation>%1（PostgreSQL，模式 %2）</translation>
    </message>
    <message>
        <source>QGIS has no saved PostgreSQL connection yet: add one in the Browser panel or the Data Source Manager</source>
        <translation>QGIS 尚无已保存的 PostgreSQL 连接：请在浏览器面板或数据源管理器中添加</translation>
    </message>
    <message>
        <source>Add a folder of templates</source>
        <translation>添加模板文件夹</translation>
    </message>
    <message>
        <source>Your own template folder</source>
        <translation>您自己的模板文件夹</translation>
    </message>
</context>
<context>
    <name>VTCatalogueSettingsBase</name>
    <message>
        <source>Symbolic mapping settings</source>
        <translation>符号化采集设置</translation>
    </message>
    <message>
        <source>Your own template folder:</source>
        <translation>您自己的模板文件夹：</translation>
    </message>
    <message>
        <source>Further template catalogues, in their order:</source>
        <translation>其他模板目录（按顺序）：</translation>
    </message>
    <message>
        <source>Add folder…</source>
        <translation>添加文件夹…</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>移除</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>上移</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>下移</translation>
    </message>
    <message>
        <source>PostgreSQL catalogue</source>
        <translation>PostgreSQL 目录</translation>
    </message>
    <message>
        <source>Saved connection:</source>
        <translation>已保存的连接：</translation>
    </message>
    <message>
        <source>Schema:</source>
        <translation>模式：</translation>
    </message>
    <message>
        <source>Add PostgreSQL catalogue</source>
        <translation>添加 PostgreSQL 目录</translation>
    </message>
    <message>
        <source>New templates go to:</source>
        <translation>新模板保存到：</translation>
    </message>
</context>
<context>
    <name>VTControlSymbolicMapping</name>
    <message>
        <source>Search</source>
        <translation>搜索</translation>
    </message>
    <message>
        <source>Please enter keywords</source>
        <translation>请输入关键字</translation>
    </message>
    <message>
        <source>Management</source>
        <translation>管理</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>导入</translation>
    </message>
    <message>
        <source>New</source>
        <translation>新建</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>New template</source>
        <translation>新建模板</translation>
    </message>
    <message>
        <source>The template cannot be saved to %1.</source>
        <translation>模板无法保存到 %1。</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Import template</source>
        <translation>导入模板</translation>
    </message>
    <message>
        <source>The template already exits.</source>
        <translation>该模板已存在。</translation>
    </message>
    <message>
        <source>Delete template</source>
        <translation>删除模板</translation>
    </message>
    <message>
        <source>The template cannot be restored after deletion.</source>
        <translation>模板删除后无法恢复。</translation>
    </message>
    <message>
        <source>Are you sure to delete it?</source>
        <translation>确定要删除吗？</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>The template in %1 cannot be read, so the template manager does not open it:</source>
        <translation>无法读取 %1 中的模板，因此模板管理器不打开它：</translation>
    </message>
    <message>
        <source>Replace with a file...</source>
        <translation>用文件替换...</translation>
    </message>
    <message>
        <source>Delete...</source>
        <translation>删除...</translation>
    </message>
    <message>
        <source>The file %1 cannot be read as a template:</source>
        <translation>无法将文件 %1 读取为模板：</translation>
    </message>
    <message>
        <source>The template in %1, which cannot be read, is replaced by the template &quot;%2&quot; of %3.</source>
        <translation>%1 中无法读取的模板将被 %3 中的模板“%2”替换。</translation>
    </message>
    <message>
        <source>What it holds now cannot be restored.</source>
        <translation>其现有内容将无法恢复。</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>替换</translation>
    </message>
    <message>
        <source>Someone else changed the template since it was found unreadable, so it is not replaced.</source>
        <translation>自发现模板无法读取以来，其他人已更改了它，因此不替换。</translation>
    </message>
    <message>
        <source>The template in %1 cannot be read:</source>
        <translation>无法读取 %1 中的模板：</translation>
    </message>
    <message>
        <source>Check template</source>
        <translation>检查模板</translation>
    </message>
    <message>
        <source>There is no map to check the template against.</source>
        <translation>没有可用于检查模板的地图。</translation>
    </message>
    <message>
        <source>The template is still being read. Check it once its classes show.</source>
        <translation>模板仍在读取中。请在其类显示后再检查。</translation>
    </message>
    <message>
        <source>Reading &quot;%1&quot; from %2…</source>
        <translation>正在从 %2 读取“%1”…</translation>
    </message>
</context>
<context>
    <name>VTControlSymbolicMappingBase</name>
    <message>
        <source>Symbolic mapping</source>
        <translation>符号化采集</translation>
    </message>
    <message>
        <source>Template</source>
        <translation>模板</translation>
    </message>
</context>
<context>
    <name>VTFolderLocation</name>
    <message>
        <source>The folder %1 does not exist.</source>
        <translation>文件夹 %1 不存在。</translation>
    </message>
    <message>
        <source>The folder %1 is read-only for you.</source>
        <translation>文件夹 %1 对您是只读的。</translation>
    </message>
    <message>
        <source>The file has been removed.</source>
        <translation>该文件已被删除。</translation>
    </message>
    <message>
        <source>Last changed %1.</source>
        <translation>最后修改于 %1。</translation>
    </message>
    <message>
        <source>Last changed %1 by %2.</source>
        <translation>最后修改于 %1，修改者 %2。</translation>
    </message>
    <message>
        <source>the file cannot be opened for writing: %1</source>
        <translation>无法打开文件进行写入：%1</translation>
    </message>
    <message>
        <source>the new content could not replace the old: %1</source>
        <translation>新内容无法替换旧内容：%1</translation>
    </message>
</context>
<context>
    <name>VTHostCatalogues</name>
    <message>
        <source>Template catalogue %1: %2</source>
        <translation>模板目录 %1：%2</translation>
    </message>
</context>
<context>
    <name>VTPgCatalogue</name>
    <message>
        <source>The template has been removed.</source>
        <translation>模板已被删除。</translation>
    </message>
    <message>
        <source>Last changed %1 by %2.</source>
        <translation>最后修改于 %1，修改者 %2。</translation>
    </message>
    <message>
        <source>The catalogue %1 cannot be reached.</source>
        <translation>无法连接目录 %1。</translation>
    </message>
    <message>
        <source>the connection has no settings</source>
        <translation>该连接没有设置</translation>
    </message>
    <message numerus="yes">
        <source>the server did not answer within %n s</source>
        <translation>
            <numerusform>服务器在 %n 秒内没有响应</numerusform>
        </translation>
    </message>
    <message>
        <source>the connection to the server was lost</source>
        <translation>与服务器的连接已断开</translation>
    </message>
    <message>
        <source>The catalogue %1 cannot be reached since %2: %3</source>
        <translation>目录 %1 自 %2 起无法访问：%3</translation>
    </message>
    <message>
        <source>The catalogue %1 is still being read. Try again in a moment.</source>
        <translation>目录 %1 仍在读取中。请稍后再试。</translation>
    </message>
</context>
<context>
    <name>VTPgWorker</name>
    <message>
        <source>the password for the catalogue %1 was not given</source>
        <translation>未提供目录 %1 的密码</translation>
    </message>
    <message>
        <source>the connection to the server was closed</source>
        <translation>与服务器的连接已关闭</translation>
    </message>
    <message>
        <source>The catalogue %1 is not connected.</source>
        <translation>目录 %1 未连接。</translation>
    </message>
    <message>
        <source>The catalogue %1 cannot be reached: %2</source>
        <translation>无法访问目录 %1：%2</translation>
    </message>
    <message>
        <source>not connected</source>
        <translation>未连接</translation>
    </message>
    <message>
        <source>there is no entry &quot;%1&quot;</source>
        <translation>没有条目“%1”</translation>
    </message>
    <message>
        <source>it is larger than %1 bytes</source>
        <translation>它大于 %1 字节</translation>
    </message>
    <message>
        <source>The role &quot;%1&quot; may only read the catalogue %2.</source>
        <translation>角色“%1”只能读取目录 %2。</translation>
    </message>
    <message>
        <source>The catalogue %1 refused the change: %2</source>
        <translation>目录 %1 拒绝了此修改：%2</translation>
    </message>
    <message>
        <source>The style library has been removed.</source>
        <translation>符号库已被删除。</translation>
    </message>
    <message>
        <source>The template has been removed.</source>
        <translation>模板已被删除。</translation>
    </message>
    <message>
        <source>Last changed %1 by %2.</source>
        <translation>最后修改于 %1，修改者 %2。</translation>
    </message>
    <message>
        <source>The catalogue %1 has a newer layout (version %2) than this plug-in knows (version %3); it is only read.</source>
        <translation>目录 %1 的表结构版本（%2）比此插件所知的版本（%3）更新；只能读取。</translation>
    </message>
</context>
<context>
    <name>VTPluginMessages</name>
    <message>
        <source>Template &quot;%1&quot; not saved to %2: %3</source>
        <translation>模板“%1”未保存到 %2：%3</translation>
    </message>
    <message>
        <source>New template &quot;%1&quot; not saved to %2: %3</source>
        <translation>新模板“%1”未保存到 %2：%3</translation>
    </message>
    <message>
        <source>Template &quot;%1&quot; not exported to %2: %3</source>
        <translation>模板“%1”未导出到 %2：%3</translation>
    </message>
    <message>
        <source>Template &quot;%1&quot; does not open from %2: %3</source>
        <translation>模板“%1”无法从 %2 打开：%3</translation>
    </message>
</context>
<context>
    <name>VTQgisCaptureTool</name>
    <message>
        <source>Layer &quot;%1&quot; has no field &quot;%2&quot;: captured features go without the class&apos;s value &quot;%3&quot; for it</source>
        <translation>图层“%1”没有字段“%2”：采集的要素将不带该类在此字段的值“%3”</translation>
    </message>
    <message>
        <source>Feature added</source>
        <translation>已添加要素</translation>
    </message>
</context>
<context>
    <name>VTQgisHost</name>
    <message>
        <source>Table &quot;%1&quot; of %2 added as layer &quot;%3&quot;; activate the class again to capture into it.</source>
        <translation>已将 %2 的表“%1”添加为图层“%3”；请再次激活该类以在其中采集。</translation>
    </message>
    <message>
        <source>Table &quot;%1&quot; not added: %2.</source>
        <translation>未添加表“%1”：%2。</translation>
    </message>
    <message>
        <source>Scratch layer</source>
        <translation>临时图层</translation>
    </message>
    <message>
        <source>%1 captures into a temporary scratch layer &quot;%2&quot; (%3): no layer of the project reads dataset %2 with %3 geometry, and the scratch layer&apos;s features are lost when QGIS closes unless you save them.</source>
        <translation>%1 采集到临时图层“%2”（%3）中：项目中没有图层以 %3 几何类型读取数据集 %2，除非您保存，否则临时图层中的要素会在 QGIS 关闭时丢失。</translation>
    </message>
    <message>
        <source>Not taken: %1.</source>
        <translation>未采用：%1。</translation>
    </message>
    <message>
        <source>%1 captures into scratch layer &quot;%2&quot;, which QGIS does not keep.</source>
        <translation>%1 采集到临时图层“%2”中，QGIS 不会保留该图层。</translation>
    </message>
    <message>
        <source>More info</source>
        <translation>更多信息</translation>
    </message>
    <message>
        <source>Add table from a saved connection</source>
        <translation>从已保存的连接添加表</translation>
    </message>
</context>
<context>
    <name>VTQgisLayers</name>
    <message>
        <source>the database role of the connection may only read table %1</source>
        <translation>该连接的数据库角色只能读取表 %1</translation>
    </message>
    <message>
        <source>the database role of the connection may not insert into table %1</source>
        <translation>该连接的数据库角色不能向表 %1 插入数据</translation>
    </message>
    <message>
        <source>the database role &quot;%1&quot; may only read table %2</source>
        <translation>数据库角色“%1”只能读取表 %2</translation>
    </message>
    <message>
        <source>the database role &quot;%1&quot; may not insert into table %2</source>
        <translation>数据库角色“%1”不能向表 %2 插入数据</translation>
    </message>
    <message>
        <source>file &quot;%1&quot; could only be opened for reading</source>
        <translation>文件“%1”只能以只读方式打开</translation>
    </message>
    <message>
        <source>its data provider (%1) cannot add features</source>
        <translation>其数据提供程序（%1）不能添加要素</translation>
    </message>
    <message>
        <source>the layer has left the project</source>
        <translation>该图层已不在项目中</translation>
    </message>
    <message>
        <source>it is set read-only in the project</source>
        <translation>它在项目中被设为只读</translation>
    </message>
    <message>
        <source>its data source is not available</source>
        <translation>其数据源不可用</translation>
    </message>
</context>
<context>
    <name>VTQgisMakeTablesDialog</name>
    <message>
        <source>Browse...</source>
        <translation>浏览...</translation>
    </message>
    <message>
        <source>Make tables</source>
        <translation>创建表</translation>
    </message>
    <message>
        <source>Make missing tables</source>
        <translation>创建缺失的表</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>GeoPackage file</source>
        <translation>GeoPackage 文件</translation>
    </message>
    <message>
        <source>PostgreSQL schema</source>
        <translation>PostgreSQL 模式</translation>
    </message>
    <message>
        <source>Make in</source>
        <translation>创建位置</translation>
    </message>
    <message>
        <source>GeoPackage</source>
        <translation>GeoPackage</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>Schema</source>
        <translation>模式</translation>
    </message>
    <message>
        <source>Coordinate system</source>
        <translation>坐标系</translation>
    </message>
    <message>
        <source>What will be made:</source>
        <translation>将要创建的内容：</translation>
    </message>
    <message>
        <source>Nothing was made: %1</source>
        <translation>未创建任何内容：%1</translation>
    </message>
    <message>
        <source>Made and added to the project: %1.</source>
        <translation>已创建并添加到项目：%1。</translation>
    </message>
    <message>
        <source>Made, but QGIS could not open: %1.</source>
        <translation>已创建，但 QGIS 无法打开：%1。</translation>
    </message>
    <message>
        <source>GeoPackage for the tables</source>
        <translation>用于这些表的 GeoPackage</translation>
    </message>
    <message>
        <source>GeoPackage (*.gpkg)</source>
        <translation>GeoPackage (*.gpkg)</translation>
    </message>
    <message>
        <source>Making the tables...</source>
        <translation>正在创建表...</translation>
    </message>
</context>
<context>
    <name>VTQgisMap</name>
    <message>
        <source>layer &quot;%1&quot; reads %2 but holds %3 features</source>
        <translation>图层“%1”读取 %2，但其要素类型为 %3</translation>
    </message>
    <message>
        <source>layer &quot;%1&quot; reads %2 in schema %3</source>
        <translation>图层“%1”读取模式 %3 中的 %2</translation>
    </message>
</context>
<context>
    <name>VTQgisNewTables</name>
    <message>
        <source>The coordinate system %1 has no PostGIS SRID: choose another.</source>
        <translation>坐标系 %1 没有 PostGIS SRID：请另选一个。</translation>
    </message>
    <message>
        <source>QGIS has no PostgreSQL provider.</source>
        <translation>QGIS 没有 PostgreSQL 数据提供程序。</translation>
    </message>
    <message>
        <source>The connection &quot;%1&quot; cannot run statements.</source>
        <translation>连接“%1”无法执行语句。</translation>
    </message>
    <message>
        <source>The table %1 could not be made.</source>
        <translation>无法创建表 %1。</translation>
    </message>
    <message>
        <source>The column %1 of %2 could not be made.</source>
        <translation>无法创建 %2 的字段 %1。</translation>
    </message>
    <message>
        <source>%1 cannot be opened as a GeoPackage to write in.</source>
        <translation>无法以可写的 GeoPackage 方式打开 %1。</translation>
    </message>
    <message>
        <source>The GeoPackage already holds a table &quot;%1&quot;: it is left as it is.</source>
        <translation>该 GeoPackage 中已有表“%1”：保持原样不变。</translation>
    </message>
    <message>
        <source>GDAL does not understand the coordinate system %1.</source>
        <translation>GDAL 无法识别坐标系 %1。</translation>
    </message>
    <message>
        <source>The GeoPackage takes no transaction.</source>
        <translation>该 GeoPackage 无法开启事务。</translation>
    </message>
    <message>
        <source>The transaction could not be committed.</source>
        <translation>无法提交事务。</translation>
    </message>
    <message>
        <source>In %1, coordinate system %2, with a spatial index each:</source>
        <translation>位于 %1，坐标系 %2，每张表均带空间索引：</translation>
    </message>
</context>
<context>
    <name>VTSymbolicManager</name>
    <message>
        <source>Cannot be empty</source>
        <translation>不能为空</translation>
    </message>
    <message>
        <source>Associate dataset</source>
        <translation>关联数据集</translation>
    </message>
    <message>
        <source>No selected node.</source>
        <translation>未选中任何节点。</translation>
    </message>
    <message>
        <source>Associated dataset successful.</source>
        <translation>关联数据集成功。</translation>
    </message>
    <message>
        <source>Specified symbol library</source>
        <translation>指定符号库</translation>
    </message>
    <message>
        <source>Symbol library name:</source>
        <translation>符号库名称：</translation>
    </message>
    <message>
        <source>Associate symbol library</source>
        <translation>关联符号库</translation>
    </message>
    <message>
        <source>Associated symbol library successful.</source>
        <translation>关联符号库成功。</translation>
    </message>
    <message>
        <source>Save template</source>
        <translation>保存模板</translation>
    </message>
    <message>
        <source>Whether the current template needs to be saved</source>
        <translation>是否保存当前模板？</translation>
    </message>
    <message>
        <source>The template name cannot be empty!</source>
        <translation>模板名称不能为空！</translation>
    </message>
    <message>
        <source>The template could not be written to %1.</source>
        <translation>模板无法写入 %1。</translation>
    </message>
    <message>
        <source>New template</source>
        <translation>新建模板</translation>
    </message>
    <message>
        <source>Import template</source>
        <translation>导入模板</translation>
    </message>
    <message>
        <source>Export template</source>
        <translation>导出模板</translation>
    </message>
    <message>
        <source>The template exported successfully.</source>
        <translation>模板导出成功。</translation>
    </message>
    <message>
        <source>Delete node</source>
        <translation>删除节点</translation>
    </message>
    <message>
        <source>The node cannot be restored after deletion.</source>
        <translation>节点删除后无法恢复。</translation>
    </message>
    <message>
        <source>Are you sure to delete it?</source>
        <translation>确定要删除吗？</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Feature name</source>
        <translation>要素名称</translation>
    </message>
    <message>
        <source>Feature code</source>
        <translation>要素编码</translation>
    </message>
    <message>
        <source>Dataset</source>
        <translation>数据集</translation>
    </message>
    <message>
        <source>The template in %1 was changed by someone else since it was opened here, so it is not overwritten. Your edits stay in this dialog.</source>
        <translation>%1 中的模板在此处打开后已被他人修改，因此不会被覆盖。您的编辑仍保留在此对话框中。</translation>
    </message>
    <message>
        <source>Reload</source>
        <translation>重新加载</translation>
    </message>
    <message>
        <source>Save as...</source>
        <translation>另存为...</translation>
    </message>
    <message>
        <source>Saved now, the template in %1 would hold no class: the classes it holds now (%2) would be gone.</source>
        <translation>若现在保存，%1 中的模板将不含任何要素类：其现有的要素类（%2 个）将全部丢失。</translation>
    </message>
    <message>
        <source>Save the empty template all the same?</source>
        <translation>仍然保存空模板吗？</translation>
    </message>
    <message>
        <source>Save empty template</source>
        <translation>保存空模板</translation>
    </message>
    <message>
        <source>The template in %1 cannot be read, so it cannot be edited here:</source>
        <translation>无法读取 %1 中的模板，因此不能在此编辑：</translation>
    </message>
    <message>
        <source>The template in %1 cannot be read:</source>
        <translation>无法读取 %1 中的模板：</translation>
    </message>
    <message>
        <source>Check against the map</source>
        <translation>对照地图检查</translation>
    </message>
    <message>
        <source>There is no map to check the template against.</source>
        <translation>没有可用于检查模板的地图。</translation>
    </message>
    <message>
        <source>Saving to %1: waiting for the server…</source>
        <translation>正在保存到 %1：等待服务器响应…</translation>
    </message>
</context>
<context>
    <name>VTSymbolicManagerBase</name>
    <message>
        <source>Template manager</source>
        <translation>模板管理器</translation>
    </message>
    <message>
        <source>result toolbar</source>
        <translation>结果工具栏</translation>
    </message>
    <message>
        <source>Template name:</source>
        <translation>模板名称：</translation>
    </message>
    <message>
        <source>Associate dataset</source>
        <translation>关联数据集</translation>
    </message>
    <message>
        <source>Specified symbol library</source>
        <translation>指定符号库</translation>
    </message>
    <message>
        <source>1.Feature setting</source>
        <translation>1.要素设置</translation>
    </message>
    <message>
        <source>2.Feature stored</source>
        <translation>2.要素存储</translation>
    </message>
    <message>
        <source>3.Attribute setting</source>
        <translation>3.属性设置</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>New root node</source>
        <translation>新建根节点</translation>
    </message>
    <message>
        <source>New child node</source>
        <translation>新建子节点</translation>
    </message>
    <message>
        <source>Insert node</source>
        <translation>插入节点</translation>
    </message>
    <message>
        <source>Delete node</source>
        <translation>删除节点</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>上移</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>下移</translation>
    </message>
    <message>
        <source>New template</source>
        <translation>新建模板</translation>
    </message>
    <message>
        <source>Import template</source>
        <translation>导入模板</translation>
    </message>
    <message>
        <source>Export template</source>
        <translation>导出模板</translation>
    </message>
    <message>
        <source>Check against the map</source>
        <translation>对照地图检查</translation>
    </message>
    <message>
        <source>Check every class against the layers of the map, as a double-click would find them</source>
        <translation>按双击时的查找方式，对照地图图层检查每个要素类</translation>
    </message>
</context>
<context>
    <name>VTSymbolicMappingPlugin</name>
    <message>
        <source>&amp;Symbolic mapping</source>
        <translation>符号化采集(&amp;S)</translation>
    </message>
    <message>
        <source>Symbolic mapping</source>
        <translation>符号化采集</translation>
    </message>
    <message>
        <source>Capture features by class from a template of feature classes and their symbols</source>
        <translation>按要素类采集要素：要素类及其符号来自模板</translation>
    </message>
    <message>
        <source>Copied the sample %1</source>
        <translation>已复制示例 %1</translation>
    </message>
    <message>
        <source>Style libraries loaded from %1: %2</source>
        <translation>从 %1 加载的样式库：%2</translation>
    </message>
    <message>
        <source>The default template &quot;%1&quot; is in no catalogue; the panel opens the first one</source>
        <translation>默认模板“%1”不在任何目录中；面板打开第一个模板</translation>
    </message>
    <message>
        <source>Symbolic Mapping Panel</source>
        <translation>符号化采集面板</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>设置…</translation>
    </message>
    <message>
        <source>Check Template Against the Project…</source>
        <translation>对照项目检查模板…</translation>
    </message>
</context>
<context>
    <name>VTTemplateCheck</name>
    <message>
        <source>point</source>
        <translation>点</translation>
    </message>
    <message>
        <source>line</source>
        <translation>线</translation>
    </message>
    <message>
        <source>area</source>
        <translation>面</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>未知</translation>
    </message>
    <message>
        <source>%1 (a %2 layer)</source>
        <translation>%1（%2图层）</translation>
    </message>
    <message>
        <source>%1 (dataset &quot;%2&quot;)</source>
        <translation>%1（数据集“%2”）</translation>
    </message>
    <message>
        <source>The class has no layer type: no layer can be made for it.</source>
        <translation>该要素类没有图层类型：无法为其创建图层。</translation>
    </message>
    <message>
        <source>The class names no dataset.</source>
        <translation>该要素类未指定数据集。</translation>
    </message>
    <message>
        <source>No %1 layer of the map reads the dataset &quot;%2&quot;: a scratch layer would be made.</source>
        <translation>地图中没有读取数据集“%2”的%1图层：将创建临时图层。</translation>
    </message>
    <message>
        <source>Near misses: %1.</source>
        <translation>相近的图层：%1。</translation>
    </message>
    <message>
        <source>Only a scratch layer reads the dataset &quot;%1&quot;: what is captured into it is lost when the project closes.</source>
        <translation>只有临时图层读取数据集“%1”：其中采集的内容会在关闭项目时丢失。</translation>
    </message>
    <message>
        <source>The layer has no column &quot;%1&quot; to draw the classes by: every feature would be drawn as another value.</source>
        <translation>图层没有用于按类渲染的字段“%1”：所有要素都将按“其他值”绘制。</translation>
    </message>
    <message>
        <source>The layer has no column &quot;%1&quot;: the value &quot;%2&quot; would not be kept.</source>
        <translation>图层没有字段“%1”：值“%2”将不会保存。</translation>
    </message>
    <message>
        <source>Column &quot;%1&quot;: %2</source>
        <translation>字段“%1”：%2</translation>
    </message>
    <message>
        <source>The layer&apos;s coordinate system is %1, the map&apos;s %2: what is captured is transformed.</source>
        <translation>图层的坐标系为 %1，地图的坐标系为 %2：采集的内容将被转换。</translation>
    </message>
    <message>
        <source>Incomplete class</source>
        <translation>要素类不完整</translation>
    </message>
    <message>
        <source>No layer</source>
        <translation>无图层</translation>
    </message>
    <message>
        <source>Scratch layer</source>
        <translation>临时图层</translation>
    </message>
    <message>
        <source>Render field missing</source>
        <translation>缺少渲染字段</translation>
    </message>
    <message>
        <source>Column missing</source>
        <translation>缺少字段</translation>
    </message>
    <message>
        <source>Value does not fit</source>
        <translation>值不匹配</translation>
    </message>
    <message>
        <source>Cannot take features</source>
        <translation>无法添加要素</translation>
    </message>
    <message>
        <source>Other coordinate system</source>
        <translation>坐标系不同</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no whole number from -32768 to 32767.</source>
        <translation>“%1”不是 -32768 到 32767 之间的整数。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no whole number.</source>
        <translation>“%1”不是整数。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no number (a point before the decimals).</source>
        <translation>“%1”不是数字（小数点用“.”）。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no date (year-month-day).</source>
        <translation>“%1”不是日期（年-月-日）。</translation>
    </message>
    <message>
        <source>the column holds no text or number.</source>
        <translation>该字段不存放文本或数字。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is %2 characters long, the column takes %3.</source>
        <translation>“%1”长 %2 个字符，该字段最多容纳 %3 个。</translation>
    </message>
    <message>
        <source>The classes of the dataset &quot;%1&quot; take %2 and %3 features: no table is made for it until they agree.</source>
        <translation>数据集“%1”的类同时采集%2要素和%3要素：在它们一致之前不为其创建表。</translation>
    </message>
    <message>
        <source>The layer %1 reads the dataset &quot;%2&quot; with other features: its table is there already and is not changed.</source>
        <translation>图层 %1 以其他要素类型读取数据集“%2”：其表已存在，不会被更改。</translation>
    </message>
</context>
<context>
    <name>VTTemplateCheckDialog</name>
    <message>
        <source>Class</source>
        <translation>要素类</translation>
    </message>
    <message>
        <source>Layer</source>
        <translation>图层</translation>
    </message>
    <message>
        <source>Problem</source>
        <translation>问题</translation>
    </message>
    <message>
        <source>Why</source>
        <translation>原因</translation>
    </message>
    <message>
        <source>%1 classes checked against %2 layers: no problem found.</source>
        <translation>已对照 %2 个图层检查 %1 个要素类：未发现问题。</translation>
    </message>
    <message>
        <source>%1 classes checked against %2 layers: %3 problems found.</source>
        <translation>已对照 %2 个图层检查 %1 个要素类：发现 %3 个问题。</translation>
    </message>
    <message>
        <source>Save check as CSV</source>
        <translation>将检查结果保存为 CSV</translation>
    </message>
    <message>
        <source>The check could not be saved to %1: %2</source>
        <translation>无法将检查结果保存到 %1：%2</translation>
    </message>
</context>
<context>
    <name>VTTemplateCheckDialogBase</name>
    <message>
        <source>Check template</source>
        <translation>检查模板</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>筛选</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Save as CSV...</source>
        <translation>保存为 CSV...</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Make a table for every dataset that no layer reads, and add them to the map</source>
        <translation>为没有图层读取的每个数据集创建一张表，并将其添加到地图</translation>
    </message>
    <message>
        <source>Make missing tables...</source>
        <translation>创建缺失的表...</translation>
    </message>
</context>
<context>
    <name>VTTemplateChoiceModel</name>
    <message>
        <source>Template</source>
        <translation>模板</translation>
    </message>
    <message>
        <source>Catalogue</source>
        <translation>目录</translation>
    </message>
    <message>
        <source>%1 cannot be reached since %2.</source>
        <translation>%1 自 %2 起无法访问。</translation>
    </message>
    <message>
        <source>%1 cannot be reached.</source>
        <translation>%1 无法访问。</translation>
    </message>
</context>
<context>
    <name>VTTemplateChooser</name>
    <message>
        <source>Type part of a template&apos;s name</source>
        <translation>输入模板名称的一部分</translation>
    </message>
</context>
<context>
    <name>VTTemplateMenu</name>
    <message>
        <source>Find template…</source>
        <translation>查找模板…</translation>
    </message>
</context>
<context>
    <name>VTTemplateStore</name>
    <message>
        <source>Someone else changed the template since it was opened here, so it is not deleted.</source>
        <translation>此模板在这里打开后已被他人修改，因此未被删除。</translation>
    </message>
    <message>
        <source>%1 is no file.</source>
        <translation>%1 不是文件。</translation>
    </message>
</context>
</TS>

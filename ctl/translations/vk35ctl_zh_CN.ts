<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>apply</name>
    <message>
        <source>%1: reads back %2, the file holds %3</source>
        <translation>%1: 读回 %2，文件中为 %3</translation>
    </message>
    <message>
        <source>FAILED %1</source>
        <translation>失败 %1</translation>
    </message>
    <message>
        <source>UNKNOWN %1: %2</source>
        <translation>未知 %1: %2</translation>
    </message>
    <message>
        <source>not written %1: %2</source>
        <translation>未写 %1: %2</translation>
    </message>
    <message>
        <source>%1: %2 refused: %3; the module takes %4</source>
        <translation>%1: %2 被拒绝: %3；模块可接受 %4</translation>
    </message>
    <message>
        <source>%1: wrote %2, reads back %3</source>
        <translation>%1: 写入 %2，读回 %3</translation>
    </message>
    <message>
        <source>changed %1</source>
        <translation>已改动 %1</translation>
    </message>
    <message>
        <source>after the restart: %1</source>
        <translation>重启后: %1</translation>
    </message>
    <message>
        <source>%1: after the restart reads %2, not %3</source>
        <translation>%1: 重启后读到 %2，而不是 %3</translation>
    </message>
    <message>
        <source>confirmed at %1</source>
        <translation>已按 %1 确认</translation>
    </message>
    <message>
        <source>stop_bits: the new settings could not be confirmed, since a computer&apos;s serial port cannot run 1.5 stop bits; nothing written</source>
        <translation>stop_bits: 新参数无法确认，因为电脑的串口不支持 1.5 个停止位；什么都没有写</translation>
    </message>
    <message>
        <source>%1: not written, since something before it did not take</source>
        <translation>%1: 未写，因为前面有参数未生效</translation>
    </message>
    <message>
        <source>communication settings written but the module not restarted, since something did not take: they take effect at its next restart</source>
        <translation>通讯参数已写入，但因有参数未生效，模块未重启: 这些参数在模块下次重启时生效</translation>
    </message>
    <message>
        <source>restarted the module</source>
        <translation>已重启模块</translation>
    </message>
</context>
<context>
    <name>checks</name>
    <message numerus="yes">
        <source>no fault in %n sample(s)</source>
        <translation>
            <numerusform>%n 个采样均无故障</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 in %2 of %n sample(s)</source>
        <translation>
            <numerusform>%n 个采样中 %2 个%1</numerusform>
        </translation>
    </message>
    <message>
        <source>no value read, range %1</source>
        <translation>未读到数值，量程 %1</translation>
    </message>
    <message>
        <source>read %1 within %2</source>
        <translation>读数 %1，在 %2 之内</translation>
    </message>
    <message>
        <source>read %1 outside %2</source>
        <translation>读数 %1，超出 %2</translation>
    </message>
    <message>
        <source>no value read, expected %1</source>
        <translation>未读到数值，参考值 %1</translation>
    </message>
    <message>
        <source>read %1, expected %2</source>
        <translation>读数 %1，参考值 %2</translation>
    </message>
    <message>
        <source>status</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>range</source>
        <translation>量程</translation>
    </message>
    <message>
        <source>expected</source>
        <translation>参考值</translation>
    </message>
</context>
<context>
    <name>commission</name>
    <message numerus="yes">
        <source>summary: %n module(s), %1 passed, %2 failed</source>
        <translation>
            <numerusform>汇总: %n 个模块，%1 个合格，%2 个不合格</numerusform>
        </translation>
    </message>
    <message>
        <source>%1, %2 stopped</source>
        <translation>%1，%2 个中止</translation>
    </message>
    <message>
        <source>stations handed out: %1</source>
        <translation>分配的站地址: %1</translation>
    </message>
    <message>
        <source>none</source>
        <translation>无</translation>
    </message>
    <message>
        <source>no module answers on %1 (%2): tried %3 baud, each at 8 %4 %5, asking station 0, which any one module answers</source>
        <translation>%1 (%2) 上没有模块应答: 已试过波特率 %3，均为 8 %4 %5，按站地址 0 询问 (总线上唯一的模块都会应答)</translation>
    </message>
    <message>
        <source>next: vk35ctl doctor %1 looks at the line and the module; an adapter that holds replies back needs a larger --timeout-margin (%2 ms unless given)</source>
        <translation>下一步: 用 vk35ctl doctor %1 检查总线和模块；转换器延迟转发应答时需加大 --timeout-margin (未指定时为 %2 ms)</translation>
    </message>
    <message>
        <source>looking for a module at every rate</source>
        <translation>正在各波特率下查找模块</translation>
    </message>
    <message>
        <source>stopped by a signal: nothing written</source>
        <translation>被信号中止: 什么都没有写</translation>
    </message>
    <message>
        <source>ID %1, done a moment ago as station %2: connect the next module</source>
        <translation>ID %1 刚才已调试为站地址 %2: 请接上下一个模块</translation>
    </message>
    <message>
        <source>no station handed out: %1</source>
        <translation>未分配站地址: %1</translation>
    </message>
    <message>
        <source>ID %1 at %2, station %3</source>
        <translation>ID %1，%2，站地址 %3</translation>
    </message>
    <message>
        <source>%1; nothing is done to the module, since its record could not be kept</source>
        <translation>%1；无法保存记录，因此未对模块做任何操作</translation>
    </message>
    <message>
        <source>%1 ID %2 station %3 at %4</source>
        <translation>%1 ID %2 站地址 %3，%4</translation>
    </message>
    <message>
        <source>, failed: %1</source>
        <translation>，不合格: %1</translation>
    </message>
    <message>
        <source>, record %1</source>
        <translation>，记录 %1</translation>
    </message>
    <message>
        <source>stopped; written and read back before the stop: %1 (listed above); nothing after that was written</source>
        <translation>已中止；中止前已写入并读回 %1 项 (见上)；之后的内容未写</translation>
    </message>
    <message>
        <source>the module was not restarted: it still runs at %1, station %2; the communication settings written take effect at its next start</source>
        <translation>模块未重启: 仍按 %1、站地址 %2 运行；已写入的通讯参数在下次启动时生效</translation>
    </message>
    <message>
        <source>the module runs at %1, station %2</source>
        <translation>模块按 %1、站地址 %2 运行</translation>
    </message>
    <message>
        <source>to become station %1 at %2</source>
        <translation>将设为站地址 %1，%2</translation>
    </message>
    <message>
        <source>no record written: %1</source>
        <translation>未写入记录: %1</translation>
    </message>
    <message>
        <source>no row in the commissioning table: %1</source>
        <translation>未在调试表中添加行: %1</translation>
    </message>
    <message>
        <source>connect the next module, Enter to go on, q to end: </source>
        <translation>请接上下一个模块，按 Enter 继续，按 q 结束: </translation>
    </message>
    <message>
        <source>%1: %2; next: %3</source>
        <translation>%1: %2；下一步: %3</translation>
    </message>
    <message>
        <source>%1, station %2</source>
        <translation>%1，站地址 %2</translation>
    </message>
    <message>
        <source>check the wiring and power, then let vk35ctl doctor COM%1 look at the line; for a slow adapter raise --timeout-margin</source>
        <translation>请检查接线和电源，再用 vk35ctl doctor COM%1 检查总线；转换器较慢时请加大 --timeout-margin</translation>
    </message>
    <message>
        <source>not read</source>
        <translation>未读到</translation>
    </message>
    <message>
        <source>another module answers at %1 %2 (ID %3), not this one (ID %4)</source>
        <translation>另一个模块在%1 (%2) 上应答 (ID %3)，不是本模块 (ID %4)</translation>
    </message>
    <message>
        <source>no answer after the restart at %1; looking for it</source>
        <translation>重启后按 %1 无应答；正在查找该模块</translation>
    </message>
    <message>
        <source>the new settings</source>
        <translation>新参数</translation>
    </message>
    <message>
        <source>its old settings</source>
        <translation>原参数</translation>
    </message>
    <message>
        <source>it did not restart and holds the new settings for its next start: switch its power off and on, then run commission again to confirm them</source>
        <translation>模块未重启，新参数要到下次启动才生效: 请断电再上电，然后再次运行 commission 确认</translation>
    </message>
    <message>
        <source>its reset defaults</source>
        <translation>复位后的默认参数</translation>
    </message>
    <message>
        <source>it went back to the factory settings: run commission again</source>
        <translation>模块已恢复出厂设置: 请再次运行 commission</translation>
    </message>
    <message>
        <source>it answers at the new settings after all</source>
        <translation>模块按新参数应答了</translation>
    </message>
    <message>
        <source>no answer at the new settings %1 after the restart; the module answers at %2 %3</source>
        <translation>重启后按新参数 %1 无应答；模块在%2 (%3) 上应答</translation>
    </message>
    <message>
        <source>no answer from ID %1 after the restart at the new settings %2, at the old %3 or at the reset defaults %4</source>
        <translation>重启后 ID %1 无应答: 新参数 %2、原参数 %3、复位后的默认参数 %4 均无应答</translation>
    </message>
    <message>
        <source>check its power and wiring, then find it with vk35ctl scan</source>
        <translation>请检查模块的电源和接线，然后用 vk35ctl scan 查找</translation>
    </message>
    <message>
        <source>the configuration could not be read back: %1</source>
        <translation>无法读回配置: %1</translation>
    </message>
    <message>
        <source>give each module on the line a station of its own, then find this one with vk35ctl scan</source>
        <translation>请给总线上每个模块分配各自的站地址，然后用 vk35ctl scan 查找本模块</translation>
    </message>
    <message>
        <source>reads back other than the template: %1</source>
        <translation>读回的值与模板不符: %1</translation>
    </message>
    <message>
        <source>run commission again; a module that keeps doing so does not keep its settings</source>
        <translation>请再次运行 commission；若一直如此，说明模块保存不住设置</translation>
    </message>
    <message>
        <source>configuration read back as the template holds it</source>
        <translation>读回的配置与模板一致</translation>
    </message>
    <message>
        <source>check the sensor on CH%1 and its wiring</source>
        <translation>请检查 CH%1 的传感器及其接线</translation>
    </message>
    <message>
        <source>check the sensor on CH%1, or the template&apos;s limits for it</source>
        <translation>请检查 CH%1 的传感器，或模板中该通道的上下限</translation>
    </message>
    <message>
        <source>check the reference applied to CH%1 and the channel&apos;s calibration</source>
        <translation>请检查施加在 CH%1 上的参考值和该通道的校准</translation>
    </message>
    <message>
        <source>sampling: %1</source>
        <translation>采样: %1</translation>
    </message>
    <message>
        <source>the configuration could not be read: %1</source>
        <translation>无法读取配置: %1</translation>
    </message>
    <message numerus="yes">
        <source>the configuration it holds, %n registers</source>
        <translation>
            <numerusform>模块当前的配置，共 %n 个寄存器</numerusform>
        </translation>
    </message>
    <message>
        <source>check the template&apos;s value against what this module takes</source>
        <translation>请核对模板中的值是否为本模块所能接受</translation>
    </message>
    <message>
        <source>%1; what was written is in the record</source>
        <translation>%1；已写入的内容见记录</translation>
    </message>
    <message>
        <source>%1 station %2</source>
        <translation>%1 站地址 %2</translation>
    </message>
    <message>
        <source>CH%1 %2: %3</source>
        <translation>CH%1 %2: %3</translation>
    </message>
    <message>
        <source>stop_bits: 1.5 cannot be confirmed, since a computer&apos;s serial port cannot run it</source>
        <translation>stop_bits: 1.5 无法确认，因为电脑的串口不支持</translation>
    </message>
    <message>
        <source>%1 (handed out here)</source>
        <translation>%1 (本机分配)</translation>
    </message>
    <message>
        <source>%1 (handed out on %2)</source>
        <translation>%1 (由 %2 分配)</translation>
    </message>
    <message>
        <source>ID %1 holds no station yet: it gets one as any new module does, with or without --new-module</source>
        <translation>ID %1 尚未占用站地址: 与任何新模块一样分配站地址，加不加 --new-module 都一样</translation>
    </message>
    <message>
        <source>ID %1 holds station %2 already: this is another module with the same ID (--new-module), given station %3 of its own</source>
        <translation>ID %1 已占用站地址 %2: 这是另一个 ID 相同的模块 (--new-module)，为它单独分配站地址 %3</translation>
    </message>
    <message>
        <source>ID %1 already holds station %2, handed out on %3 at %4: taken as the same module; if it is another module with the same ID, stop and run again with --new-module</source>
        <translation>ID %1 已占用站地址 %2，由 %3 于 %4 分配: 视为同一模块；如果这是另一个 ID 相同的模块，请中止后加 --new-module 重新运行</translation>
    </message>
    <message>
        <source>%1 = %2 (unknown whether written)</source>
        <translation>%1 = %2 (不确定是否已写入)</translation>
    </message>
    <message>
        <source>the checks passed</source>
        <translation>检查合格</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>已中止</translation>
    </message>
    <message>
        <source>the checks failed</source>
        <translation>检查不合格</translation>
    </message>
    <message>
        <source>nothing was written to the module</source>
        <translation>未向模块写入任何内容</translation>
    </message>
    <message>
        <source>written to the module: %1</source>
        <translation>已写入模块: %1</translation>
    </message>
    <message>
        <source>not recorded: %1</source>
        <translation>未记录: %1</translation>
    </message>
    <message>
        <source>%1, %2 not recorded</source>
        <translation>%1，%2 个未记录</translation>
    </message>
    <message numerus="yes">
        <source>%1; no module answered at %n station(s): %2</source>
        <translation>
            <numerusform>%1；%n 个站地址无模块应答: %2</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>config</name>
    <message>
        <source>two whole reads of %1 disagree, so neither can be trusted; check the line with vk35ctl doctor</source>
        <translation>对 %1 的两次完整读取结果不一致，都不可信；请用 vk35ctl doctor 检查总线</translation>
    </message>
    <message>
        <source>reading the whole configuration back: %1</source>
        <translation>读回全部配置时: %1</translation>
    </message>
    <message>
        <source>saved the configuration of %1 (ID %2) to %3</source>
        <translation>已把 %1 (ID %2) 的配置保存到 %3</translation>
    </message>
    <message>
        <source>no differences</source>
        <translation>没有差异</translation>
    </message>
    <message>
        <source>refused %1</source>
        <translation>拒绝 %1</translation>
    </message>
    <message>
        <source>nothing written</source>
        <translation>什么都没有写</translation>
    </message>
    <message>
        <source>would change %1</source>
        <translation>将改动 %1</translation>
    </message>
    <message>
        <source>nothing to change</source>
        <translation>无需改动</translation>
    </message>
    <message>
        <source>nothing written (dry run)</source>
        <translation>未写入 (试运行)</translation>
    </message>
    <message>
        <source>written, but in effect only from the module&apos;s next restart:%1; until then it runs at %2</source>
        <translation>已写入，但要到模块下次重启才生效:%1；在此之前仍按 %2 运行</translation>
    </message>
    <message>
        <source>not written %1</source>
        <translation>未写 %1</translation>
    </message>
    <message>
        <source>stopped by a signal: nothing written</source>
        <translation>被信号中止: 什么都没有写</translation>
    </message>
    <message>
        <source>stopped by a signal: %1 written and read back, %2 not written (listed above)</source>
        <translation>被信号中止: %1 项已写入并读回，%2 项未写 (见上)</translation>
    </message>
    <message>
        <source>the module fell silent; written and read back before that: %1 (listed above)</source>
        <translation>模块失去应答；此前已写入并读回 %1 项 (见上)</translation>
    </message>
    <message>
        <source>not written:%1</source>
        <translation>未写:%1</translation>
    </message>
    <message>
        <source>unknown, since neither the echo nor a read-back came:%1; read the module again to see what it holds</source>
        <translation>结果不确定 (既无回应也无法读回):%1；请重新读取模块查看其实际内容</translation>
    </message>
    <message>
        <source>%1 changed, %2 did not take</source>
        <translation>%1 项已改动，%2 项未生效</translation>
    </message>
    <message numerus="yes">
        <source>%n register(s) differ</source>
        <translation>
            <numerusform>%n 个寄存器不同</numerusform>
        </translation>
    </message>
    <message>
        <source>%1: %2; the module takes %3</source>
        <translation>%1: %2；模块可接受 %3</translation>
    </message>
    <message>
        <source>unknown key &quot;%1&quot; in channel %2</source>
        <translation>通道 %2 中有未知的键 &quot;%1&quot;</translation>
    </message>
    <message>
        <source>unknown key &quot;%1&quot;</source>
        <translation>未知的键 &quot;%1&quot;</translation>
    </message>
    <message>
        <source>the %1. entry of &quot;channels&quot;: &quot;channel&quot; must be a number 1 to 8</source>
        <translation>&quot;channels&quot; 的第 %1 项: &quot;channel&quot; 应为 1~8 的数字</translation>
    </message>
    <message>
        <source>channel %1 is listed twice</source>
        <translation>通道 %1 出现了两次</translation>
    </message>
    <message>
        <source>not JSON: %1</source>
        <translation>不是 JSON: %1</translation>
    </message>
    <message>
        <source>not a saved configuration (&quot;format&quot; is not &quot;%1&quot;)</source>
        <translation>不是保存的配置 (&quot;format&quot; 不是 &quot;%1&quot;)</translation>
    </message>
    <message>
        <source>the key &quot;%1&quot; stands twice in one object</source>
        <translation>键 &quot;%1&quot; 在同一对象中出现了两次</translation>
    </message>
    <message>
        <source>&quot;channels&quot; must hold 8 channels</source>
        <translation>&quot;channels&quot; 应包含 8 个通道</translation>
    </message>
    <message>
        <source>%1 is missing</source>
        <translation>缺少 %1</translation>
    </message>
    <message>
        <source>%1: a whole number is wanted</source>
        <translation>%1: 应为整数</translation>
    </message>
    <message>
        <source>%1: a text is wanted</source>
        <translation>%1: 应为文本</translation>
    </message>
    <message>
        <source>%1 to %2</source>
        <translation>%1 到 %2</translation>
    </message>
    <message>
        <source>%1 to %2 tenths</source>
        <translation>%1 到 %2 (单位 0.1)</translation>
    </message>
    <message>
        <source>%1 to %2 tenths (%3 to %4)</source>
        <translation>%1 到 %2 (单位 0.1，即 %3 到 %4)</translation>
    </message>
    <message>
        <source>nothing saved, since the module holds values it cannot hold; give it good ones with vk35ctl apply</source>
        <translation>未保存任何内容，因为模块保存着它不应有的值；请用 vk35ctl apply 写入正确的值</translation>
    </message>
    <message>
        <source>%1 left as it was: the configuration would not read back as itself</source>
        <translation>%1 保持原样：该配置读回后与自身不符</translation>
    </message>
    <message>
        <source>outside the module&apos;s range (%1)</source>
        <translation>超出模块的取值范围 (%1)</translation>
    </message>
    <message>
        <source>not in the module&apos;s list (code %1)</source>
        <translation>不在模块的列表中 (代码 %1)</translation>
    </message>
</context>
<context>
    <name>doctor</name>
    <message>
        <source>%1 of %2 (%3%)</source>
        <translation>%2 次中 %1 次 (%3%)</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>doctor sent nothing, so as not to collide with it; </source>
        <translation>为免与之冲突，doctor 未发送任何请求；</translation>
    </message>
    <message>
        <source>doctor&apos;s reads went out among its frames (--force); </source>
        <translation>doctor 的读请求夹在其数据帧之间发出 (--force)；</translation>
    </message>
    <message>
        <source>; --force probes anyway</source>
        <translation>；加 --force 可强制探测</translation>
    </message>
    <message>
        <source>stop the other master (a PLC, an HMI, another program) while you diagnose, or follow it with vk35ctl listen COMn</source>
        <translation>诊断期间请停止另一主站 (PLC、触摸屏或其他程序)，或用 vk35ctl listen COMn 监听它</translation>
    </message>
    <message>
        <source>the line is never quiet: no silence of %1 while doctor listened, %2, %3 of them Modbus requests: another master polls without a pause</source>
        <translation>总线一直不空闲: doctor 监听期间没有出现 %1 的静默，%2，其中 %3 帧是 Modbus 请求: 另一主站在不间断地轮询</translation>
    </message>
    <message>
        <source>the line is never quiet: no silence of %1 while doctor listened, %2, none of them a Modbus request</source>
        <translation>总线一直不空闲: doctor 监听期间没有出现 %1 的静默，%2，其中没有 Modbus 请求</translation>
    </message>
    <message>
        <source>look for a device that talks all the time, a wrong rate (%1) or noise on the pair</source>
        <translation>检查是否有设备一直在发送、波特率是否不对 (%1)，或双绞线上是否有干扰</translation>
    </message>
    <message>
        <source>its requests and doctor&apos;s may collide; </source>
        <translation>它的请求可能与 doctor 的请求冲突；</translation>
    </message>
    <message>
        <source>the module did not answer the first reads and answers now: it has just powered up or restarted</source>
        <translation>模块最初几次读数没有应答，现在有应答: 模块刚上电或刚重启</translation>
    </message>
    <message>
        <source>for 2 s after power-up it takes a write to 复位通信参数, which returns it to 9600 8 N 1, station 1; run doctor again for the line&apos;s health</source>
        <translation>上电后 2 s 内可写入复位通信参数，使模块恢复为 9600 8 N 1、站地址 1；要查看总线状况请再运行一次 doctor</translation>
    </message>
    <message>
        <source>the module answers station %1, not station %2</source>
        <translation>模块应答的站地址是 %1，不是 %2</translation>
    </message>
    <message>
        <source>use --address %1 (station 0 reaches a module alone on the line whatever its address)</source>
        <translation>请用 --address %1 (总线上只有一个模块时，站地址 0 不论其地址都能访问到它)</translation>
    </message>
    <message>
        <source>nothing answers at %1; the module answers at %2, station %3</source>
        <translation>按 %1 无应答；模块在 %2、站地址 %3 上应答</translation>
    </message>
    <message>
        <source>use %1 --address %2, or set the module to the line&apos;s settings (vk35ctl apply)</source>
        <translation>请用 %1 --address %2，或把模块设成总线的参数 (vk35ctl apply)</translation>
    </message>
    <message>
        <source>check that the adapter is still plugged in</source>
        <translation>请检查转换器是否仍插在电脑上</translation>
    </message>
    <message>
        <source>nothing answers at any of the module&apos;s rates and parities</source>
        <translation>模块支持的所有波特率和校验下均无应答</translation>
    </message>
    <message>
        <source>nothing answers station %1 at %2; other settings were not tried on a line another master uses</source>
        <translation>站地址 %1 按 %2 无应答；总线上有另一主站，未尝试其他参数</translation>
    </message>
    <message>
        <source>check the module&apos;s power, swap the A and B wires, and check that the COM number names the adapter the module hangs on (vk35ctl ports)</source>
        <translation>请检查模块电源，对调 A、B 线，并确认该 COM 号对应的是模块所接的转换器 (vk35ctl ports)</translation>
    </message>
    <message>
        <source>the adapter echoes what it sends: %1 requests came back before the reply</source>
        <translation>转换器回显了发出的数据: %1 的请求在应答之前被原样收回</translation>
    </message>
    <message>
        <source>two modules answer station %1: %2 reads had a second reply with a right CRC, or two replies one over the other</source>
        <translation>有两个模块应答站地址 %1: %2 的读数收到了第二个 CRC 正确的应答，或两个应答相互重叠</translation>
    </message>
    <message>
        <source>power one of them off, give the other a station of its own (站地址设置, vk35ctl apply), then power both; vk35ctl scan --addresses 1-247 lists the stations</source>
        <translation>请断开其中一个的电源，给另一个设置独立的站地址 (站地址设置，vk35ctl apply)，再给两个都上电；vk35ctl scan --addresses 1-247 可列出各站地址</translation>
    </message>
    <message>
        <source>line noise: %1 replies had the right length and a wrong CRC, %2 came garbled (cut short, too long or with bytes behind them)</source>
        <translation>线路干扰: %1 的应答长度正确但 CRC 错误，%2 的应答不完整 (过短、过长或后面跟有多余字节)</translation>
    </message>
    <message>
        <source>line noise: %1 replies had the right length and a wrong CRC</source>
        <translation>线路干扰: %1 的应答长度正确但 CRC 错误</translation>
    </message>
    <message>
        <source>line noise: %1 came garbled (cut short, too long or with bytes behind them)</source>
        <translation>线路干扰: %1 的应答不完整 (过短、过长或后面跟有多余字节)</translation>
    </message>
    <message>
        <source>fit a 120 Ω terminator at both ends of the bus, use shielded twisted pair with the shield grounded at one end, keep it away from power cables, or lower the rate</source>
        <translation>请在总线两端各接一个 120 Ω 终端电阻，使用屏蔽双绞线并单端接地，远离动力电缆，或降低波特率</translation>
    </message>
    <message>
        <source>%1 reads had no reply while others did</source>
        <translation>%1 的读数没有应答，而其他读数有应答</translation>
    </message>
    <message>
        <source>look for a loose wire or connector; a master whose time-out is short will report these as failures</source>
        <translation>请检查是否有接线或接头松动；超时设得短的主站会把这些报为通讯失败</translation>
    </message>
    <message>
        <source>slow replies: even the fastest reply took %1 against %2 on the wire</source>
        <translation>应答偏慢: 最快的应答也用了 %1，而线路传输只需 %2</translation>
    </message>
    <message>
        <source>%1 reports %2</source>
        <translation>%1 报告%2</translation>
    </message>
    <message>
        <source>%1 reports %2 (%3)</source>
        <translation>%1 报告%2 (%3)</translation>
    </message>
    <message>
        <source>check the sensor and its wiring on %1: the loop is open</source>
        <translation>请检查 %1 的传感器及接线: 回路开路</translation>
    </message>
    <message>
        <source>check the sensor and its wiring on %1</source>
        <translation>请检查 %1 的传感器及接线</translation>
    </message>
    <message>
        <source>the port failed while doctor listened before the reads</source>
        <translation>doctor 在读数前监听时通迅口出错</translation>
    </message>
    <message>
        <source>the port failed during the health reads</source>
        <translation>健康检查读数期间通迅口出错</translation>
    </message>
    <message>
        <source>vk35ctl doctor %1 (%2) at %3, station %4</source>
        <translation>vk35ctl doctor %1 (%2)，%3，站地址 %4</translation>
    </message>
    <message>
        <source>Before the reads: quiet for %1 ms</source>
        <translation>读数之前: 总线静默 %1 ms</translation>
    </message>
    <message>
        <source>Reads of 站地址设置: none sent (--force sends them)</source>
        <translation>读站地址设置: 未发送 (--force 可强制发送)</translation>
    </message>
    <message>
        <source>Reads of 站地址设置 stopped: another master came (--force reads on)</source>
        <translation>读站地址设置已停止: 出现了另一主站 (--force 可继续读)</translation>
    </message>
    <message>
        <source>Reply time: min %1 ms, median %2 ms, 99th %3 ms, max %4 ms; wire time %5 ms (median %6x)</source>
        <translation>应答时间: 最小 %1 ms，中位数 %2 ms，99% 分位 %3 ms，最大 %4 ms；线路传输时间 %5 ms (中位数为其 %6 倍)</translation>
    </message>
    <message>
        <source>No findings: the line is healthy.</source>
        <translation>未发现问题: 总线正常。</translation>
    </message>
    <message>
        <source>Findings, the most likely cause first:</source>
        <translation>发现的问题 (最可能的原因在前):</translation>
    </message>
    <message>
        <source>vk35ctl doctor %1 (%2), the server&apos;s serial side at %3, station %4</source>
        <translation>vk35ctl doctor %1 (%2)，服务器串口侧为 %3，站地址 %4</translation>
    </message>
    <message>
        <source>Reads of 站地址设置: %1 sent, %2 replies, %3 without reply, %4 exceptions, %5 garbled, %6 in pieces</source>
        <translation>读站地址设置: 发送 %1 次，应答 %2 次，无应答 %3 次，异常响应 %4 次，乱码 %5 次，分段到达 %6 次</translation>
    </message>
    <message>
        <source>Reply time: min %1 ms, median %2 ms, 99th %3 ms, max %4 ms</source>
        <translation>应答时间: 最小 %1 ms，中位数 %2 ms，99% 分位 %3 ms，最大 %4 ms</translation>
    </message>
    <message>
        <source>Server latency: %1 ms (median) beside a wire time of %2 ms</source>
        <translation>服务器延迟: %1 ms (中位数)，线路传输时间为 %2 ms</translation>
    </message>
    <message>
        <source>No findings: the server and the module behind it are healthy.</source>
        <translation>未发现问题: 服务器及其后的模块工作正常。</translation>
    </message>
    <message>
        <source>The server at %1 cannot be reached: %2.</source>
        <translation>无法连接 %1 处的服务器: %2。</translation>
    </message>
    <message>
        <source>Check that the server is on and listens at that port. A server that serves one client at a time is held by whichever program connected first: close that program, or wait for the server to let it go.</source>
        <translation>请检查服务器是否已开机并在该端口监听。一次只服务一个客户端的服务器会被最先连上的程序占用: 请关闭那个程序，或等服务器释放连接。</translation>
    </message>
    <message>
        <source>The server is a Modbus TCP gateway: it answers frames with an MBAP header, not raw RTU frames.</source>
        <translation>该服务器是 Modbus TCP 网关: 它应答带 MBAP 报文头的帧，不应答原始 RTU 帧。</translation>
    </message>
    <message>
        <source>The server is transparent: it answers raw RTU frames, not frames with an MBAP header.</source>
        <translation>该服务器是透明传输: 它应答原始 RTU 帧，不应答带 MBAP 报文头的帧。</translation>
    </message>
    <message>
        <source>Name it as %1 (%2://, not %3://), or set the server to the other mode.</source>
        <translation>请写成 %1 (用 %2://，而不是 %3://)，或把服务器设为另一种模式。</translation>
    </message>
    <message>
        <source>The gateway answers, but for a module that stays silent (exception 0B) at station %1.</source>
        <translation>网关有应答，但站地址 %1 的模块没有应答 (异常码 0B)。</translation>
    </message>
    <message>
        <source>The server takes the link, but no module answers at station %1 behind it, in either framing.</source>
        <translation>服务器接受了连接，但其后站地址 %1 上没有模块应答，两种帧格式都试过。</translation>
    </message>
    <message>
        <source>Check the server&apos;s serial side (rate, parity, stop bits) against the module&apos;s, the station, and the RS-485 wiring behind the server. vk35ctl cannot sweep the rate through a server: its serial side keeps its own.</source>
        <translation>请核对服务器串口侧的参数 (波特率、校验、停止位) 是否与模块一致，以及站地址和服务器后面的 RS-485 接线。经服务器无法逐个尝试波特率: 服务器串口侧的波特率是固定的。</translation>
    </message>
    <message>
        <source>Some servers close a link after a number of requests or an idle time: check the server&apos;s connection settings, and that no other program takes its one client slot.</source>
        <translation>有些服务器在一定请求数或空闲时间后会断开连接: 请检查服务器的连接设置，并确认没有其他程序占用它唯一的客户端连接。</translation>
    </message>
    <message>
        <source>%1 of %2 answers came back garbled (wrong CRC, wrong length or bytes behind them).</source>
        <translation>%2 次应答中有 %1 次是乱码 (CRC 错误、长度不对或后面跟有多余字节)。</translation>
    </message>
    <message>
        <source>Noise on the RS-485 line behind the server, or a second master on it: check the wiring, its termination and its shield.</source>
        <translation>服务器后面的 RS-485 总线上有干扰，或有另一主站: 请检查接线、终端电阻和屏蔽。</translation>
    </message>
    <message>
        <source>The server&apos;s latency (median %1, slowest reply %2 beyond its wire time of %3) exceeds the reply margin of %4.</source>
        <translation>服务器延迟 (中位数 %1，最慢的应答比线路传输时间 %3 多出 %2) 超过了应答余量 %4。</translation>
    </message>
    <message>
        <source>Use --timeout-margin %1 for this server.</source>
        <translation>对该服务器请用 --timeout-margin %1。</translation>
    </message>
    <message>
        <source>%1 of %2 replies came in pieces, up to %3 apart.</source>
        <translation>%2 次应答中有 %1 次分段到达，段间间隔最长 %3。</translation>
    </message>
    <message>
        <source>vk35ctl cuts frames by length and CRC; the window ends a reply at 100 ms of silence and reads it 300 ms later, so a longer pause inside a reply loses it there: set the server&apos;s packing interval (or character time-out) below 100 ms.</source>
        <translation>vk35ctl 按长度和 CRC 分帧；调试软件在静默 100 ms 时结束一帧应答，300 ms 后读取，因此应答中间停顿更久时调试软件会丢失该应答: 请把服务器的打包间隔 (或字符超时) 设在 100 ms 以下。</translation>
    </message>
    <message>
        <source>vk35ctl and the window both join the pieces; a packing interval of a few characters&apos; time keeps replies whole.</source>
        <translation>vk35ctl 和调试软件都能把分段拼起来；把打包间隔设为几个字符的时间可使应答保持完整。</translation>
    </message>
    <message numerus="yes">
        <source>The server ended the link after %n read(s).</source>
        <translation>
            <numerusform>服务器在读取 %n 次后断开了连接。</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 is no device server&apos;s URL</source>
        <translation>%1 不是串口服务器的 URL</translation>
    </message>
    <message>
        <source>nothing to mend: vk35ctl and the window take the echo off and read on, and on such a line a write counts only once the module&apos;s own answer or the register read back proves it; switch the echo off (a jumper, a DIP switch or its driver&apos;s RS-485 mode) only for another program that cannot cope with it</source>
        <translation>无需处理：vk35ctl 和调试软件窗口都会去掉回显后照常读取；在这样的线路上，写入要由模块自己的应答或读回的寄存器证实才算成功。只有本线路上另有程序处理不了回显时，才需关闭转换器的回显（跳线、拨码开关或驱动的 RS-485 模式）</translation>
    </message>
    <message numerus="yes">
        <source>%n of them this computer could have made: it was busy, bytes came in pieces or its own waits woke up to %1 late; run doctor again with nothing else running to be sure</source>
        <translation>
            <numerusform>其中 %n 次可能是本机造成的: 本机繁忙，字节分段到达，或者 doctor 自己的等待最多晚醒了 %1；请在不运行其他程序时再运行一次 doctor 以确认</numerusform>
        </translation>
    </message>
    <message>
        <source>%1&apos;s is %2 ms now</source>
        <translation>%1 的当前为 %2 ms</translation>
    </message>
    <message>
        <source>an FTDI one&apos;s is 16 ms unless set</source>
        <translation>FTDI 转换器未设置时为 16 ms</translation>
    </message>
    <message>
        <source>a USB adapter&apos;s latency timer (%1) or a slow module; set the timer to 1 ms: on Linux echo 1 | sudo tee /sys/bus/usb-serial/devices/%2/latency_timer (until the adapter is unplugged), for good a udev rule such as ACTION==&quot;add&quot;, SUBSYSTEM==&quot;usb-serial&quot;, DRIVERS==&quot;ftdi_sio&quot;, ATTR{latency_timer}=&quot;1&quot; in /etc/udev/rules.d/99-ftdi-latency.rules; on Windows, Device Manager, the port&apos;s Properties, Port Settings, Advanced, Latency Timer (msec) = 1</source>
        <translation>原因可能是 USB 转换器的延迟计时器 (%1) 或模块响应慢；请把计时器设为 1 ms: Linux 上执行 echo 1 | sudo tee /sys/bus/usb-serial/devices/%2/latency_timer (拔下转换器之前有效)，长期有效可在 /etc/udev/rules.d/99-ftdi-latency.rules 中加一条 udev 规则，如 ACTION==&quot;add&quot;, SUBSYSTEM==&quot;usb-serial&quot;, DRIVERS==&quot;ftdi_sio&quot;, ATTR{latency_timer}=&quot;1&quot;；Windows 上在设备管理器中打开该端口的属性，端口设置，高级，将延迟计时器(毫秒)设为 1</translation>
    </message>
    <message numerus="yes">
        <source>%n frame(s)</source>
        <translation>
            <numerusform>%n 帧</numerusform>
        </translation>
    </message>
    <message>
        <source>a request to station %1</source>
        <translation>发往站地址 %1 的请求</translation>
    </message>
    <message>
        <source>a reply from station %1</source>
        <translation>站地址 %1 的应答</translation>
    </message>
    <message>
        <source>%1 in %2 s (%3 a second)</source>
        <translation>%2 s 内 %1 (每秒 %3 帧)</translation>
    </message>
    <message numerus="yes">
        <source>another master is polling this line: %n request(s) that doctor did not send in %1 s (%2 a second), %3 in all with their replies</source>
        <translation>
            <numerusform>另一主站正在轮询这条总线: %1 s 内有 %n 个不是 doctor 发出的请求 (每秒 %2 个)，连同应答共 %3</numerusform>
        </translation>
    </message>
    <message>
        <source>one stray frame came while doctor listened, %1, and nothing more in %2 s: no other master</source>
        <translation>doctor 监听期间来了一个零星的帧，是 %1，之后 %2 s 内再无其他: 没有另一主站</translation>
    </message>
    <message numerus="yes">
        <source>%n stray frame(s) came while doctor listened, the first %1, and then silence: too few for another master</source>
        <translation>
            <numerusform>doctor 监听期间来了 %n 个零星的帧，第一个是 %1，之后总线静默: 不足以说明有另一主站</numerusform>
        </translation>
    </message>
    <message>
        <source>nothing to mend: a reply that the program before doctor stopped waiting for, most likely; doctor read on</source>
        <translation>无需处理: 多半是 doctor 之前的程序已不再等待的应答；doctor 照常读数</translation>
    </message>
    <message numerus="yes">
        <source>another master is polling this line: %1 that doctor did not send came among its reads, %n of them requests</source>
        <translation>
            <numerusform>另一主站正在轮询这条总线: doctor 读数期间收到不是它发出的帧，%1，其中 %n 帧是请求</numerusform>
        </translation>
    </message>
    <message>
        <source>doctor stopped its reads at the second request it did not send, so as not to collide; </source>
        <translation>doctor 在收到第二个不是它发出的请求时停止了读数，以免冲突；</translation>
    </message>
    <message>
        <source>one stray frame that doctor did not send came among its reads, and no other: no other master</source>
        <translation>doctor 读数期间来了一个不是它发出的零星帧，别无其他: 没有另一主站</translation>
    </message>
    <message>
        <source>%1 that doctor did not send came among its reads, too few requests among them for another master</source>
        <translation>doctor 读数期间收到不是它发出的帧，%1，其中的请求不足以说明有另一主站</translation>
    </message>
    <message>
        <source>nothing to mend unless it comes again; doctor read on</source>
        <translation>除非再次出现，否则无需处理；doctor 照常读数</translation>
    </message>
    <message>
        <source>vk35ctl waits --timeout-margin beyond a reply&apos;s own time on the line: give it --timeout-margin %1, and another master a time-out of at least %2</source>
        <translation>vk35ctl 在应答本身的传输时间之外再等待 --timeout-margin: 请用 --timeout-margin %1，其他主站的超时至少设为 %2</translation>
    </message>
    <message>
        <source>USB adapter %1: latency timer %2 ms</source>
        <translation>USB 转换器 %1: 延迟计时器 %2 ms</translation>
    </message>
    <message numerus="yes">
        <source>Before the reads: %n frame(s) in %1 s (%2 a second), with a silence of %3 ms</source>
        <translation>
            <numerusform>读数之前: %1 s 内 %n 帧 (每秒 %2 帧)，出现过 %3 ms 的静默</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Before the reads: %n frame(s) in %1 s (%2 a second), never a silence of %3 ms</source>
        <translation>
            <numerusform>读数之前: %1 s 内 %n 帧 (每秒 %2 帧)，从未出现 %3 ms 的静默</numerusform>
        </translation>
    </message>
    <message>
        <source>Reads of 站地址设置: sent %1, replies %2, without reply %3, wrong CRC %4, exceptions %5, garbled %6, echoed %7</source>
        <translation>读站地址设置: 发送 %1 次，应答 %2 次，无应答 %3 次，CRC 错误 %4 次，异常响应 %5 次，应答不完整 %6 次，回显 %7 次</translation>
    </message>
    <message numerus="yes">
        <source>%n reply(-ies) came in pieces, the longest pause %1 ms: held back by this computer or the adapter, not by the line</source>
        <translation>
            <numerusform>%n 个应答分段到达，最长停顿 %1 ms: 是本机或转换器耽搁了它们，不是总线</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n byte(s) that make no Modbus frame</source>
        <translation>
            <numerusform>%n 个构不成 Modbus 帧的字节</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Before listening: dropped %n byte(s) that waited in the port from before</source>
        <translation>
            <numerusform>监听之前: 丢弃了端口中此前留下的 %n 个字节</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>files</name>
    <message>
        <source>cannot write %1: %2</source>
        <translation>无法写入 %1: %2</translation>
    </message>
    <message>
        <source>cannot write %1: %2; the file is as it was</source>
        <translation>无法写入 %1: %2；文件保持原样</translation>
    </message>
    <message>
        <source>cannot append to %1: %2</source>
        <translation>无法追加写入 %1: %2</translation>
    </message>
    <message>
        <source>will not write %1: it is not a regular file</source>
        <translation>不写入 %1: 它不是普通文件</translation>
    </message>
    <message>
        <source>cannot append to %1: it is not open</source>
        <translation>无法追加写入 %1: 文件未打开</translation>
    </message>
    <message>
        <source>cannot lock %1: %2</source>
        <translation>无法锁定 %1: %2</translation>
    </message>
    <message>
        <source>cannot write a record into %1: %2</source>
        <translation>无法在 %1 中写入记录: %2</translation>
    </message>
    <message>
        <source>cannot lock %1: it is not a regular file</source>
        <translation>无法锁定 %1: 它不是普通文件</translation>
    </message>
    <message>
        <source>cannot lock %1: another program has held it for %2 s</source>
        <translation>无法锁定 %1: 另一程序已占用它 %2 s</translation>
    </message>
    <message>
        <source>the records folder %1 is not a folder</source>
        <translation>记录文件夹 %1 不是文件夹</translation>
    </message>
    <message>
        <source>cannot write into %1: %2</source>
        <translation>无法写入 %1: %2</translation>
    </message>
    <message>
        <source>cannot name %1: %2</source>
        <translation>无法命名为 %1: %2</translation>
    </message>
    <message>
        <source>no free name for %1.json</source>
        <translation>%1.json 没有可用的文件名</translation>
    </message>
    <message>
        <source>no station from %1 to %2 is free in %3</source>
        <translation>%3 中站地址 %1 到 %2 都已占用</translation>
    </message>
    <message>
        <source>%1: a link, not a record</source>
        <translation>%1: 是链接，不是记录</translation>
    </message>
    <message>
        <source>%1: not UTF-8 text (byte %2)</source>
        <translation>%1: 不是 UTF-8 文本 (第 %2 字节)</translation>
    </message>
    <message>
        <source>%1: not JSON (%2 at byte %3)</source>
        <translation>%1: 不是 JSON (%2，第 %3 字节)</translation>
    </message>
    <message>
        <source>%1: not a commissioning record</source>
        <translation>%1: 不是调试记录</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>无法读取 %1: %2</translation>
    </message>
    <message>
        <source>%1 is larger than a configuration can be (%2 bytes)</source>
        <translation>%1 超出配置文件的最大长度 (%2 字节)</translation>
    </message>
    <message>
        <source>%1 is larger than a record can be (%2 bytes)</source>
        <translation>%1 超出记录的最大长度 (%2 字节)</translation>
    </message>
    <message>
        <source>%1 is larger than a commissioning table can be (%2 bytes)</source>
        <translation>%1 超出调试表的最大长度 (%2 字节)</translation>
    </message>
    <message>
        <source>%1 is not a regular file</source>
        <translation>%1 不是普通文件</translation>
    </message>
    <message>
        <source>will not write %1: it is read-only</source>
        <translation>不写入 %1: 它是只读的</translation>
    </message>
    <message>
        <source>cannot make the records folder %1: %2</source>
        <translation>无法创建记录文件夹 %1: %2</translation>
    </message>
    <message>
        <source>cannot make the folder %1: %2</source>
        <translation>无法创建文件夹 %1: %2</translation>
    </message>
</context>
<context>
    <name>help</name>
    <message>
        <source>the COM numbers and the device behind each</source>
        <translation>列出 COM 号及其对应的设备</translation>
    </message>
    <message>
        <source>Usage: vk35ctl ports

Lists the COM numbers and the device behind each, as the window names them.
</source>
        <translation>用法: vk35ctl ports

按调试软件的命名，列出各 COM 号及其对应的设备。
</translation>
    </message>
    <message>
        <source>find modules on many ports at once</source>
        <translation>同时在多个通迅口上查找模块</translation>
    </message>
    <message>
        <source>values, AD values or configuration as a table</source>
        <translation>以表格显示测量值、AD 值或配置</translation>
    </message>
    <message>
        <source>Usage: vk35ctl read COMn [values|ad|config|all] [--json|--csv] [line options]

Reads the module and prints a table with the units the window shows:
  values  the eight channels&apos; physical values (default)
  ad      each channel&apos;s raw AD value in the three formats, in volts or mA
  config  communication settings, sensor type and every channel&apos;s settings
  all     all of the above

  --json  print JSON
  --csv   print CSV
  -v      say where the module would not give registers in one request, and each retry

A code the module cannot hold is believed only when two whole reads bring it; it is
shown as &quot;not in the module&apos;s list (code N)&quot; (null in JSON), never as a setting, and
the exit status is 1.
</source>
        <translation>用法: vk35ctl read COMn [values|ad|config|all] [--json|--csv] [线路选项]

读取模块，按调试软件显示的单位输出表格:
  values  八个通道的物理量 (默认)
  ad      各通道三种格式的实时 AD 值，单位为 V 或 mA
  config  通讯参数、传感器输入类型及各通道的设置
  all     以上全部

  --json  输出 JSON
  --csv   输出 CSV
  -v      说明模块在哪里不肯一次给出全部寄存器，以及每次重试

模块不可能有的代码，只有两次完整读取都得到它时才被采信；它显示为“不在模块的列表中 (代码 N)”
(JSON 中为 null)，绝不当作设置显示，退出状态为 1。
</translation>
    </message>
    <message>
        <source>the module&apos;s configuration to a file</source>
        <translation>把模块配置保存到文件</translation>
    </message>
    <message>
        <source>Usage: vk35ctl save COMn -o FILE [line options]

Reads the module&apos;s whole configuration twice and, when the two reads agree, writes
it, with its ID and the time, to FILE as JSON (the format is in the README).
A module that holds a code it cannot hold is refused (exit status 1); FILE is written
whole and only with what loads back as the configuration, else left as it was.

  -v  say where the module would not give registers in one request, and each retry
</source>
        <translation>用法: vk35ctl save COMn -o FILE [线路选项]

把模块的全部配置读两遍，两次一致时连同模块 ID 和时间以 JSON 写入 FILE
(格式见 README)。
模块保存着它不可能有的代码时拒绝保存 (退出状态 1)；FILE 只写入能读回为该配置的内容，
且整体写入，否则保持原样。

  -v  说明模块在哪里不肯一次给出全部寄存器，以及每次重试
</translation>
    </message>
    <message>
        <source>write a saved configuration to a module</source>
        <translation>把保存的配置写入模块</translation>
    </message>
    <message>
        <source>compare two configurations (files or modules)</source>
        <translation>比较两份配置 (文件或模块)</translation>
    </message>
    <message>
        <source>Usage: vk35ctl diff A B [line options]

A and B are each a saved file or a module (COMn). Prints the configuration
registers that differ; the ID and the time are a record, not configuration.
The line options apply to the modules; two modules on two ports are read at
the same time. Exit status 0 when nothing differs.

  -v  say where a module would not give registers in one request, and each retry
</source>
        <translation>用法: vk35ctl diff A B [线路选项]

A 和 B 各为一个保存的文件或一个模块 (COMn)。列出不同的配置寄存器；模块 ID 和
时间属于记录，不算配置。线路选项用于模块；两个通迅口上的两个模块同时读取。
没有差异时退出状态为 0。

  -v  说明模块在哪里不肯一次给出全部寄存器，以及每次重试
</translation>
    </message>
    <message>
        <source>read the channels again and again, to CSV</source>
        <translation>连续读取各通道，可记录到 CSV</translation>
    </message>
    <message>
        <source>say why a line or a module misbehaves</source>
        <translation>诊断总线或模块异常的原因</translation>
    </message>
    <message>
        <source>follow a bus another master drives, in the module&apos;s terms</source>
        <translation>监听由其他主站控制的总线，以模块的术语显示</translation>
    </message>
    <message>
        <source>bring modules into service and record each</source>
        <translation>调试投运模块并逐个记录</translation>
    </message>
    <message>
        <source>the commissioning records as one HTML page</source>
        <translation>把调试记录汇总成一个 HTML 页面</translation>
    </message>
    <message>
        <source>Usage: vk35ctl report DIR [-o FILE] [--json]

Gathers the commissioning records in DIR into one self-contained HTML page, DIR/report.html
unless -o names another: who serves which station, one row per module with its history,
then a printable page per module from its latest record, with its configuration, a trend
of each channel&apos;s samples and a line for the site&apos;s signature.

  -o FILE  write the page to FILE
  --json   print the summary as JSON; the page only with -o

A folder of more than 20000 records or 512 MiB is refused (exit status 2). A file named
*.json that cannot be read as a record is named, on the page too, and the exit status is 1.
</source>
        <translation>用法: vk35ctl report DIR [-o FILE] [--json]

把 DIR 中的调试记录汇总成一个独立的 HTML 页面，默认为 DIR/report.html，-o 可另行
指定: 各站地址由哪个模块使用，每个模块一行及其历史，然后按每个模块的最新记录各出
一页可打印的页面，含配置、各通道采样趋势和现场签字栏。

  -o FILE  把页面写入 FILE
  --json   以 JSON 输出汇总；只有加 -o 时才生成页面

记录超过 20000 个或 512 MiB 的文件夹不予处理 (退出状态 2)。名为 *.json 但无法作为
记录读取的文件会被列出，页面上也会注明，退出状态为 1。
</translation>
    </message>
    <message>
        <source>Usage: vk35ctl COMMAND [ARGUMENTS] [OPTIONS]

The command-line companion of the VK35 commissioning tool. A module is named by its
COM number, as in the window.

Commands:
</source>
        <translation>用法: vk35ctl 命令 [参数] [选项]

VK35 调试软件的命令行工具。与调试软件一样，用 COM 号指定模块。

命令:
</translation>
    </message>
    <message>
        <source>--lang zh_CN|en speaks Chinese or English whatever the locale says.

Exit status: 0 done, 1 verification failed or differences found, 2 usage or a
file that cannot be used, 3 communication failure or a port another program
holds, 130 apply stopped by a signal, 129 by a hang-up.
</source>
        <translation>--lang zh_CN|en 不论系统区域设置，指定使用中文或英文。

退出状态: 0 完成；1 校验失败或发现差异；2 用法错误或文件无法使用；3 通讯失败
或通迅口被其他程序占用；130 apply 被信号中止，129 被挂断中止。
</translation>
    </message>
    <message>
        <source>vk35ctl COMMAND --help tells more.
</source>
        <translation>vk35ctl 命令 --help 显示详细说明。
</translation>
    </message>
    <message>
        <source>Line options (anywhere on the line):
  --baud RATE      the module&apos;s baud rate (default 9600), one of
  %1
  --stop 1|2       stop bits (default 1)
  --parity P       none, odd or even (default none)
  --address N      station address 0 to 255 (default 1; 0 reaches any one module)
  --timeout-margin MS
                   wait this long beyond a reply&apos;s own time on the line before
                   taking it as missing (default %2, %3 through a device server)
  --retries N      try an exchange again up to N times, after draining the line,
                   when its reply is lost, garbled or followed by a second frame
                   (default %4, at most %5)
</source>
        <translation>线路选项 (可放在命令行任意位置):
  --baud RATE      模块的波特率 (默认 9600)，可选:
  %1
  --stop 1|2       停止位 (默认 1)
  --parity P       校验: none 无、odd 奇、even 偶 (默认 none)
  --address N      站地址 0~255 (默认 1；0 可访问总线上唯一的模块)
  --timeout-margin MS
                   在应答本身的传输时间之外再等待这么久，仍未收到才算无应答
                   (默认 %2，经串口服务器时为 %3)
  --retries N      应答丢失、不完整或后面跟有第二帧时，先清空线路再重试，
                   最多 N 次 (默认 %4，最多 %5)
</translation>
    </message>
    <message>
        <source>Usage: vk35ctl scan [--ports 1-16] [--rates 300,...,115200] [--addresses LIST]
                    [--stop 1|2] [--parity none|odd|even] [--timeout-margin MS] [--json]

Finds modules on every port at once. At each rate a module counts only when a reply
with a right CRC comes back: first a read at station 0, which a module answers
whatever its own address, then of its station address register. With --addresses
the stations are asked one by one, for a bus that holds several modules. A port
stops at the first rate where something answers.

  --ports LIST      COM numbers, such as 1-16 or 1,3,5-8 (default 1-16)
  --rates LIST      baud rates, comma separated, tried in this order (default all twelve
                    of the module&apos;s: 9600, the factory rate, first, then from the
                    fastest down)
  --addresses LIST  stations 1 to 255 to ask one by one, such as 1-247
  --stop, --parity  line settings to search with (default 1 stop bit, no parity)
  --baud RATE       the rate a device server&apos;s serial side runs (default 9600)
  --timeout-margin MS
                    wait this long beyond a reply&apos;s own time on the line before
                    trying the next rate (default %1, %2 over TCP)

A COM number mapped to a device server is searched at --baud alone, since the
server&apos;s serial side keeps its own rate: an RTU-over-TCP server at station 0 (or
--addresses), a Modbus TCP gateway at each of --addresses (default 1-247), never at
0, which a gateway may take for a broadcast.
  --json            print the modules found as JSON

Exit status 3 when no module answered.
</source>
        <translation>用法: vk35ctl scan [--ports 1-16] [--rates 300,...,115200] [--addresses LIST]
                    [--stop 1|2] [--parity none|odd|even] [--timeout-margin MS] [--json]

同时在所有通迅口上查找模块。每个波特率下，只有收到 CRC 正确的应答才算找到模块:
先按站地址 0 读 (不论模块自身地址都会应答)，再读它的站地址寄存器。加 --addresses
时逐个询问各站地址，用于接有多个模块的总线。一个通迅口在第一个有应答的波特率
处停止查找。

  --ports LIST      COM 号，如 1-16 或 1,3,5-8 (默认 1-16)
  --rates LIST      波特率，逗号分隔，按此顺序尝试 (默认模块支持的全部十二种:
                    先试出厂波特率 9600，再从最快往下)
  --addresses LIST  逐个询问的站地址 1~255，如 1-247
  --stop, --parity  查找时使用的线路参数 (默认 1 个停止位，无校验)
  --baud RATE       串口服务器串口侧的波特率 (默认 9600)
  --timeout-margin MS
                    在应答本身的传输时间之外再等待这么久，然后尝试下一个波特率
                    (默认 %1，经 TCP 时为 %2)

映射到串口服务器的 COM 号只按 --baud 查找，因为服务器串口侧有自己的波特率: RTU over
TCP 服务器按站地址 0 (或 --addresses) 询问，Modbus TCP 网关按 --addresses 中的各站
(默认 1-247) 询问，从不使用 0，因为网关可能把它当作广播。
  --json            以 JSON 输出找到的模块

没有模块应答时退出状态为 3。
</translation>
    </message>
    <message>
        <source>Usage: vk35ctl apply COMn FILE [--dry-run] [--gateway-follows] [line options]

Writes to the module what differs from FILE, reads every written register back and
prints what changed. Communication settings go last, followed by a restart, a
re-open at the new settings and a read that confirms them. A write whose echo is
lost is settled by reading the register back. The result comes from the module read
whole after the writes. The line options name the settings the module runs before
the change.

  --dry-run  print what would change and write nothing
  -v         say where the module would not give registers in one request
  --gateway-follows
             through a device server, change the rate, parity or stop bits all the
             same: the server&apos;s serial side will be set to them by hand (without it
             such a change is refused, exit status 2, as the module would be lost)

Ctrl-C, SIGTERM or a hang-up (SIGHUP, unless ignored as under nohup) lets the
register in hand be written and read back, then stops and lists what was and was
not written; a second Ctrl-C or SIGTERM ends it at once.

Exit status 1 when the file holds a value the module would not take (nothing is
written then) or a written value did not take; 3 when the module fell silent, with
what was written, not written and unknown (neither echo nor read-back came); 130
when stopped by Ctrl-C or SIGTERM, 129 by a hang-up.
</source>
        <translation>用法: vk35ctl apply COMn FILE [--dry-run] [--gateway-follows] [线路选项]

把与 FILE 不同的设置写入模块，每个写过的寄存器都读回核对，并列出改动。通讯参数
最后写，随后重启模块、按新参数重新打开通迅口并读数确认。写入的回应丢失时，读回
该寄存器来确定结果。最终结果来自写入后对模块的完整读取。线路选项指的是改动前
模块使用的参数。

  --dry-run  只列出将要改动的内容，不写入
  -v         说明模块在哪里不肯一次给出全部寄存器
  --gateway-follows
             经串口服务器时仍然修改波特率、校验或停止位: 服务器的串口侧将由人工
             改成这些参数 (不加此项时拒绝这种修改，退出状态为 2，否则会失去模块)

Ctrl-C、SIGTERM 或挂断 (SIGHUP，除非像 nohup 那样忽略它) 会让正在写的寄存器写完
并读回，然后停止，并列出已写和未写的内容；再来一次 Ctrl-C 或 SIGTERM 立即结束。

文件中有模块不接受的值 (此时什么都不写) 或写入的值未生效时，退出状态为 1；模块
失去应答时为 3，并列出已写、未写和不确定 (既无回应也无法读回) 的内容；被
Ctrl-C 或 SIGTERM 中止时为 130，被挂断中止时为 129。
</translation>
    </message>
    <message>
        <source>Usage: vk35ctl doctor COMn [--reads N] [--force] [--json] [line options]

Probes the line and the module and says what is wrong, the most likely cause first,
with a hint for each finding. It first listens for a quiet line (100 ms, or 10 frame
gaps if longer, within 2 s): frames it did not cause are a finding of their own,
another master polling or a line that is never quiet, with their rate, and on such a
line it sends nothing unless --force is given. Then:
  - replies, missing replies, wrong CRCs and exceptions over N reads of the station
    address, and the reply time (min, median, 99th percentile, max) beside the wire time
  - an adapter that echoes what it sends (the echo is taken off, and the probes go on)
  - silence at the given settings: the other rates and parities are tried, station 0
    first, and the settings where the module answers are named
  - two modules answering one station, line noise, slow replies
  - channels the module reports as 开路, 超限, 短路 or 错误
On a device server (a URL, or a COM number mapped to one) it examines the server: a
connection refused or busy, the wrong framing (an MBAP gateway named rtuovertcp://,
a transparent server named tcp://), the server&apos;s latency beside the wire time, and
replies in pieces; no echo check and no sweep of rates or parities.

  --reads N  reads in the health series (default 50)
  --force    probe even a line that another master uses or that is never quiet;
             the reads may collide with its frames
  --json     print the figures and findings as JSON

Exit status 0 when healthy, 1 when a finding needs action, 3 when nothing answers.
</source>
        <translation>用法: vk35ctl doctor COMn [--reads N] [--force] [--json] [线路选项]

探测总线和模块，指出问题所在，最可能的原因排在前面，每个问题附有处理建议。先监听
总线是否空闲 (2 s 内出现 100 ms 的静默，若 10 个帧间隔更长则以其为准): 不是它
发出的帧单独列为一项，即另一主站在轮询或总线一直不空闲，并给出帧速率；这样的总线
上除非加 --force，否则不发送任何请求。然后检查:
  - 读站地址 N 次的应答、无应答、CRC 错误和异常响应，以及应答时间 (最小、中位数、
    99% 分位、最大) 与线路传输时间的对比
  - 转换器回显发出的数据 (去掉回显后继续探测)
  - 按给定参数无应答: 尝试其他波特率和校验，先用站地址 0，并指出模块应答的参数
  - 两个模块应答同一站地址、线路干扰、应答偏慢
  - 模块报告开路、超限、短路或错误的通道
对串口服务器 (URL，或映射到 URL 的 COM 号) 则检查服务器: 连接被拒绝或服务器忙、
帧格式不对 (以 rtuovertcp:// 指定的 MBAP 网关，或以 tcp:// 指定的透明服务器)、
服务器延迟与线路传输时间的对比，以及分段到达的应答；不做回显检查，也不轮试波特率
和校验。

  --reads N  健康检查的读数次数 (默认 50)
  --force    即使总线上有另一主站或一直不空闲也进行探测；读请求可能与其数据帧冲突
  --json     以 JSON 输出各项数据和发现的问题

总线正常时退出状态为 0，有需要处理的问题时为 1，无任何应答时为 3。
</translation>
    </message>
    <message>
        <source>Usage: vk35ctl listen COMn [--json] [--raw] [--csv FILE] [--count N] [line options]

Follows a bus that another master drives, and never transmits: the port is opened
read-only. Frames are cut at the silence of 3.5 characters at the given rate, each
request is paired with its reply, and every exchange is printed as one line with its
time and station, in the module&apos;s terms:
  12:00:01.250 站1 读 CH3 模拟量输入类型 → 4~20mA
A reply with a wrong CRC, a request without a reply (超时), a reply that does not fit
its request (回复不符), registers the module does not have and writes of several
registers (plain Modbus) and bytes that are no frame (hex) are told as such.
Through a transparent device server (rtuovertcp://) frames are cut by length and CRC;
a Modbus TCP gateway (tcp://) passes on no other master&apos;s traffic and is refused.

  --json      one JSON object a line
  --raw       add the frames in hex
  --csv FILE  also append each exchange to FILE
  --count N   stop after N lines (default: until interrupted)

The line options name the bus&apos;s settings; --address is not used, --retries refused.
</source>
        <translation>用法: vk35ctl listen COMn [--json] [--raw] [--csv FILE] [--count N] [线路选项]

监听由其他主站控制的总线，从不发送: 通迅口以只读方式打开。按给定波特率下 3.5 个
字符的静默切分数据帧，把每个请求与其应答配对，每次通讯输出一行，带时间和站地址，
用模块的术语显示:
  12:00:01.250 站1 读 CH3 模拟量输入类型 → 4~20mA
CRC 错误的应答、没有应答的请求 (超时)、与请求不符的应答 (回复不符)、模块没有的
寄存器和多个寄存器的写入 (按普通 Modbus 显示)，以及不成帧的字节 (十六进制) 都会
如实标出。
经透明串口服务器 (rtuovertcp://) 时按长度和 CRC 切分数据帧；Modbus TCP 网关
(tcp://) 不转发其他主站的通讯，因此拒绝使用。

  --json      每行一个 JSON 对象
  --raw       附加十六进制的原始数据帧
  --csv FILE  同时把每次通讯追加到 FILE
  --count N   输出 N 行后停止 (默认: 直到被中断)

线路选项指总线的参数；不使用 --address，不接受 --retries。
</translation>
    </message>
    <message>
        <source>Usage: vk35ctl commission COMn TEMPLATE [--station N | --stations LIST [--renumber FIRST]]
                          [--samples N] [--expect CHn=VALUE±TOL]... [--records DIR]
                          [--operator NAME] [--batch | --new-module] [--json]
                          [--gateway-follows]
                          [line options]

Brings modules into service from TEMPLATE, a saved configuration. On the bench the
module on COMn is found as scan finds it and gets the next free station, counting up
from the template&apos;s (or --station); with --stations each listed station on the bus
is done in turn at the line options&apos; settings and keeps its station unless
--renumber hands out new ones from FIRST. What differs is written and read back,
communication settings last, then a restart and a confirming read; a module that
falls silent after the restart is looked for at its new and old settings and at its
reset defaults. Then every enabled channel is sampled and proved, and a record of
the module, keyed by its ID, goes to DIR with a row in DIR/commissioning.csv.

  --station N       the first station to hand out on the bench (default: the template&apos;s)
  --stations LIST   the stations on a bus, such as 1-8 or 3,5
  --renumber FIRST  give the bus&apos;s modules stations from FIRST on
  --samples N       readings of each channel (default 10)
  --expect CHn=VALUE±TOL  the reference applied to a channel, in its unit; all=... for
                    every channel; may be repeated; +- may stand for ±
  --records DIR     where the records go (default ./vk35-records)
  --operator NAME   who commissions, for the record
  --batch           after each module ask for the next, counting the station up
  --new-module      the module is not the one its ID already names (IDs are random
                    and now and then shared): give it a station of its own, and leave
                    the ID&apos;s station with the other module
  --json            print each module&apos;s result as a line of JSON
  --gateway-follows through a device server, give the template&apos;s rate, parity and stop
                    bits all the same: the server will be set to them by hand

Through a device server the module is looked for at the line options&apos; settings alone,
and a template that would change them is refused (exit status 2) unless
--gateway-follows is given.
A channel fails when it reports 开路, 超限, 短路 or 错误, reads outside its own range or
strays from --expect. Ctrl-C between modules ends the run; during a module it ends
after the register being written, says what was written and records no PASS.
A module whose ID holds a station handed out on another computer is taken for the module
given it, and the console and the record say so.
A module whose record cannot be kept is printed as NOT RECORDED, with what was written
to it and the file that failed, never as passed.
Exit status 0 when every module passed, 1 when one failed or the template holds a
value the module would not take (nothing is written then), 2 when a record could not
be kept, 3 when no module answered, 130 when stopped, 129 when stopped by a hang-up
(SIGHUP).
</source>
        <translation>用法: vk35ctl commission COMn TEMPLATE [--station N | --stations LIST [--renumber FIRST]]
                          [--samples N] [--expect CHn=VALUE±TOL]... [--records DIR]
                          [--operator NAME] [--batch | --new-module] [--json]
                          [--gateway-follows]
                          [线路选项]

按 TEMPLATE (一份保存的配置) 调试投运模块。在工作台上，像 scan 一样查找 COMn 上的
模块，并分配下一个空闲的站地址，从模板的站地址 (或 --station) 起往上数；加
--stations 时，按线路选项的参数依次处理总线上列出的各站，站地址保持不变，除非
--renumber 从 FIRST 起重新分配。与模板不同的设置写入并读回，通讯参数最后写，随后
重启模块并读数确认；重启后失去应答的模块，会按新参数、旧参数和复位后的默认参数
查找。然后对每个使能的通道采样并核验，模块的记录按其 ID 存入 DIR，并在
DIR/commissioning.csv 中添加一行。

  --station N       工作台上分配的第一个站地址 (默认: 模板的站地址)
  --stations LIST   总线上的站地址，如 1-8 或 3,5
  --renumber FIRST  从 FIRST 起给总线上的模块分配站地址
  --samples N       每个通道的读数次数 (默认 10)
  --expect CHn=VALUE±TOL  施加在通道上的参考值，用该通道的单位；all=... 表示所有
                    通道；可重复使用；± 可写作 +-
  --records DIR     记录存放的位置 (默认 ./vk35-records)
  --operator NAME   调试人员，写入记录
  --batch           每个模块完成后询问下一个，站地址往上数
  --new-module      该模块不是其 ID 已指向的那个模块 (ID 是随机的，偶尔会重复):
                    给它分配自己的站地址，该 ID 原有的站地址留给另一个模块
  --json            每个模块的结果输出为一行 JSON
  --gateway-follows 经串口服务器时仍按模板设置波特率、校验和停止位: 服务器将由人工
                    改成这些参数

经串口服务器时只按线路选项的参数查找模块；模板若要修改这些参数则拒绝执行 (退出
状态为 2)，除非加 --gateway-follows。

通道报告开路、超限、短路或错误，读数超出自身量程或偏离 --expect 时判为不合格。
在两个模块之间按 Ctrl-C 结束调试；在模块调试中途按下时，写完当前寄存器后结束，
列出已写的内容，且不记为 PASS。
ID 已占用另一台计算机分配的站地址的模块，视为分得该站地址的同一模块，控制台和
记录中会注明。
记录无法保存的模块显示为“未记录”，并列出已写入模块的内容和出错的文件，绝不显示
为合格。
所有模块合格时退出状态为 0；有模块不合格或模板中有模块不接受的值 (此时什么都
不写) 时为 1；记录无法保存时为 2；没有模块应答时为 3；被中止时为 130，被挂断
(SIGHUP) 中止时为 129。
</translation>
    </message>
    <message>
        <source>Usage: vk35ctl watch COMn [--interval S] [--csv FILE] [--count N] [--max-failures N]
                          [--reopen] [line options]

Reads all eight channels again and again and prints them, one line a reading. A
reading that fails is a row with the failure in its last column, and the watch goes
on; it ends when the port is lost or after --max-failures failures in a row. With
--count, the exit status is 3 when none of the readings succeeded.

  --interval S        seconds from one reading to the next (default 1)
  --csv FILE          also append each reading to FILE, with its ISO 8601 time
  --count N           stop after N readings (default: until interrupted)
  --max-failures N    stop after N failed readings in a row (default 10)
  --reopen            when the port is lost (an adapter pulled out), write a failed
                      row for each reading missed and go on when the same device
                      comes back; the module&apos;s ID is read again first, and another
                      module behind the port ends the watch with exit status 3
</source>
        <translation>用法: vk35ctl watch COMn [--interval S] [--csv FILE] [--count N] [--max-failures N]
                          [--reopen] [线路选项]

连续读取全部八个通道并逐行输出，每次读数一行。读数失败时该行最后一列写明原因，
监视继续进行；通迅口断开或连续失败 --max-failures 次后结束。给出 --count 时，
若所有读数都失败，退出状态为 3。

  --interval S        两次读数之间的秒数 (默认 1)
  --csv FILE          同时把每次读数连同 ISO 8601 时间追加到 FILE
  --count N           读 N 次后停止 (默认: 直到被中断)
  --max-failures N    连续失败 N 次后停止 (默认 10)
  --reopen            通迅口断开 (如拔出 USB 转换器) 时，每次错过的读数记一行失败，
                      同一设备重新接入后继续；继续前先重读模块 ID，若接入的是另一
                      个模块，则以退出状态 3 结束监视
</translation>
    </message>
</context>
<context>
    <name>line</name>
    <message>
        <source>%1 is not a URL (rtuovertcp://HOST:PORT or tcp://HOST[:PORT])</source>
        <translation>%1 不是 URL (应为 rtuovertcp://主机:端口 或 tcp://主机[:端口])</translation>
    </message>
    <message>
        <source>%1 has the unknown scheme &quot;%2&quot;: a device server is reached by rtuovertcp:// or tcp://</source>
        <translation>%1 的协议 &quot;%2&quot; 未知: 设备服务器用 rtuovertcp:// 或 tcp:// 访问</translation>
    </message>
    <message>
        <source>%1 has an IPv6 address without its closing bracket</source>
        <translation>%1 中的 IPv6 地址缺少右方括号</translation>
    </message>
    <message>
        <source>%1 has &quot;%2&quot; after the IPv6 address where a port belongs</source>
        <translation>%1 中 IPv6 地址之后应是端口，却是 &quot;%2&quot;</translation>
    </message>
    <message>
        <source>%1 has an IPv6 address that is not in brackets: write it as [ADDRESS]:PORT</source>
        <translation>%1 中的 IPv6 地址没有加方括号: 请写成 [地址]:端口</translation>
    </message>
    <message>
        <source>%1 names no host</source>
        <translation>%1 未指明主机</translation>
    </message>
    <message>
        <source>%1 has a host &quot;%2&quot; that is not a name or an address</source>
        <translation>%1 中的主机 &quot;%2&quot; 既不是主机名也不是地址</translation>
    </message>
    <message>
        <source>%1 names no port: an RTU-over-TCP server has no standard one, write rtuovertcp://HOST:PORT</source>
        <translation>%1 未指明端口: RTU over TCP 服务器没有标准端口，请写成 rtuovertcp://主机:端口</translation>
    </message>
    <message>
        <source>%1 has the port &quot;%2&quot;: a port is a number from 1 to 65535</source>
        <translation>%1 的端口 &quot;%2&quot; 无效: 端口是 1 到 65535 之间的数字</translation>
    </message>
    <message>
        <source>the port does not take %1 baud</source>
        <translation>通迅口不支持波特率 %1</translation>
    </message>
    <message>
        <source>the port cannot be held for this program alone: %1</source>
        <translation>无法独占通迅口: %1</translation>
    </message>
    <message>
        <source>%1 at %2, station %3</source>
        <translation>%1，%2，站地址 %3</translation>
    </message>
    <message>
        <source>no reply to function %1 at register 0x%2 from %3</source>
        <translation>%3 没有应答功能码 %1、寄存器 0x%2 的请求</translation>
    </message>
    <message>
        <source>wrong CRC in the reply to function %1 at register 0x%2 from %3</source>
        <translation>%3 对功能码 %1、寄存器 0x%2 的应答 CRC 错误</translation>
    </message>
    <message>
        <source>a reply that does not answer function %1 at register 0x%2 from %3</source>
        <translation>%3 的应答与功能码 %1、寄存器 0x%2 的请求不符</translation>
    </message>
    <message>
        <source>the module refused function %1 at register 0x%2: exception %3 (%4), %5</source>
        <translation>模块拒绝了功能码 %1、寄存器 0x%2 的请求: 异常码 %3 (%4)，%5</translation>
    </message>
    <message>
        <source>another frame came right after the reply to function %1 at register 0x%2 from %3, so the reply cannot be trusted (a late reply to an earlier request, or two modules answering)</source>
        <translation>%3 对功能码 %1、寄存器 0x%2 的应答之后紧接着又来了一帧，该应答不可信 (可能是对先前请求的迟到应答，或有两个模块同时应答)</translation>
    </message>
    <message>
        <source>a frame began before function %1 at register 0x%2 was on the line to %3, so it answers an earlier request and cannot be trusted</source>
        <translation>功能码 %1、寄存器 0x%2 的请求发往 %3 之前已有一帧开始，它应答的是先前的请求，不可信</translation>
    </message>
    <message>
        <source>the port failed during function %1 at register 0x%2, %3</source>
        <translation>功能码 %1、寄存器 0x%2 的请求进行中通迅口出错，%3</translation>
    </message>
    <message>
        <source>cannot open %1 at %2: %3</source>
        <translation>无法以 %2 打开 %1: %3</translation>
    </message>
    <message>
        <source>retry %1 of %2 after %3</source>
        <translation>第 %1 次重试 (共 %2 次)，原因: %3</translation>
    </message>
    <message>
        <source>reading the register back after %1</source>
        <translation>回读该寄存器，原因: %1</translation>
    </message>
    <message>
        <source>%1; reading the register back failed too: %2</source>
        <translation>%1；回读该寄存器也失败: %2</translation>
    </message>
    <message>
        <source>%1; it reads back %2, not %3</source>
        <translation>%1；回读值为 %2，而不是 %3</translation>
    </message>
    <message>
        <source>retry %1 of %2, writing again after %3</source>
        <translation>第 %1 次重试 (共 %2 次)，重新写入，原因: %3</translation>
    </message>
    <message>
        <source>not a serial line: %1</source>
        <translation>不是串口: %1</translation>
    </message>
    <message>
        <source>the server took the connection and closed it at once: it is busy (many serve one client at a time)</source>
        <translation>服务器接受连接后立即将其关闭: 服务器正忙 (许多服务器一次只服务一个客户端)</translation>
    </message>
    <message>
        <source>no answer to the connection in time</source>
        <translation>连接未在规定时间内得到应答</translation>
    </message>
    <message>
        <source>connection refused (no server listens there)</source>
        <translation>连接被拒绝 (该处没有服务器在监听)</translation>
    </message>
    <message>
        <source>the address</source>
        <translation>地址</translation>
    </message>
    <message>
        <source>cannot find the host %1: %2</source>
        <translation>找不到主机 %1: %2</translation>
    </message>
    <message>
        <source>the connection cannot be set up: %1</source>
        <translation>无法设置连接: %1</translation>
    </message>
    <message>
        <source>the server closed the connection</source>
        <translation>服务器关闭了连接</translation>
    </message>
    <message>
        <source>the connection broke: %1</source>
        <translation>连接中断: %1</translation>
    </message>
    <message>
        <source>the server takes no more bytes</source>
        <translation>服务器不再接收数据</translation>
    </message>
    <message>
        <source>the connection failed: %1</source>
        <translation>连接出错: %1</translation>
    </message>
    <message>
        <source>only copies of function %1 at register 0x%2 came back from %3, as an adapter&apos;s echo brings them: no answer of the module&apos;s own</source>
        <translation>%3 对功能码 %1、寄存器 0x%2 的请求只收回了请求本身的副本（转换器的回显就是这样），没有模块自己的应答</translation>
    </message>
    <message>
        <source>the adapter handed back %1 of the requests, each taken off before its reply</source>
        <translation>转换器回显了 %1 个请求，每个回显都已在应答之前去掉</translation>
    </message>
    <message>
        <source>%1 has &quot;%2&quot; in brackets, which is not an IPv6 address</source>
        <translation>%1 的方括号中的 &quot;%2&quot; 不是 IPv6 地址</translation>
    </message>
    <message>
        <source>the server closed the connection on the request without answering it</source>
        <translation>服务器收到请求后未作应答就关闭了连接</translation>
    </message>
    <message>
        <source>the server closed the connection on the request without answering it: a Modbus TCP gateway does so with a raw RTU frame; if it is one, name it %1</source>
        <translation>服务器收到请求后未作应答就关闭了连接: Modbus TCP 网关收到原始 RTU 帧时会这样做；若它是网关，请写成 %1</translation>
    </message>
    <message>
        <source>the server at %1 answers in another protocol (&quot;%2&quot;): it is no Modbus RTU or Modbus TCP device</source>
        <translation>%1 处的服务器用另一种协议应答 (&quot;%2&quot;): 它不是 Modbus RTU 或 Modbus TCP 设备</translation>
    </message>
</context>
<context>
    <name>listen</name>
    <message>
        <source>%1 (%2) hung up</source>
        <translation>%1 (%2) 已断开</translation>
    </message>
    <message>
        <source>listen cannot follow a bus through the Modbus TCP gateway %1: a gateway answers its own client and passes on no other master&apos;s traffic. Name a transparent server that copies the bus to every client (rtuovertcp://HOST:PORT)</source>
        <translation>listen 无法经 Modbus TCP 网关 %1 监听总线: 网关只应答自己的客户端，不转发其他主站的通信。请指定一个把总线数据转发给每个客户端的透明传输服务器 (rtuovertcp://主机:端口)</translation>
    </message>
</context>
<context>
    <name>modbus</name>
    <message>
        <source>illegal function</source>
        <translation>非法功能</translation>
    </message>
    <message>
        <source>illegal data address</source>
        <translation>非法数据地址</translation>
    </message>
    <message>
        <source>illegal data value</source>
        <translation>非法数据值</translation>
    </message>
    <message>
        <source>device failure</source>
        <translation>从站设备故障</translation>
    </message>
    <message>
        <source>gateway path unavailable</source>
        <translation>网关路径不可用</translation>
    </message>
    <message>
        <source>no answer from the module behind the gateway</source>
        <translation>网关目标设备无响应</translation>
    </message>
    <message>
        <source>an exception Modbus does not name</source>
        <translation>未知异常</translation>
    </message>
</context>
<context>
    <name>ports</name>
    <message>
        <source>No COM number names a device.</source>
        <translation>没有 COM 号对应设备。</translation>
    </message>
</context>
<context>
    <name>read</name>
    <message>
        <source>CHANNEL</source>
        <translation>通道</translation>
    </message>
    <message>
        <source>VALUE</source>
        <translation>值</translation>
    </message>
    <message>
        <source>TYPE</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>%1 VALUE</source>
        <translation>%1 值</translation>
    </message>
    <message>
        <source>FIELD</source>
        <translation>项目</translation>
    </message>
</context>
<context>
    <name>report</name>
    <message>
        <source>station</source>
        <translation>站地址</translation>
    </message>
    <message>
        <source>baud</source>
        <translation>波特率</translation>
    </message>
    <message>
        <source>stop bits</source>
        <translation>停止位</translation>
    </message>
    <message>
        <source>parity</source>
        <translation>校验</translation>
    </message>
    <message>
        <source>sensor type</source>
        <translation>传感器输入类型</translation>
    </message>
    <message>
        <source>channel</source>
        <translation>通道</translation>
    </message>
    <message>
        <source>analog type</source>
        <translation>模拟量输入类型</translation>
    </message>
    <message>
        <source>enable</source>
        <translation>模拟量输入使能</translation>
    </message>
    <message>
        <source>lower limit</source>
        <translation>下限</translation>
    </message>
    <message>
        <source>upper limit</source>
        <translation>上限</translation>
    </message>
    <message>
        <source>calibration</source>
        <translation>满量程校准</translation>
    </message>
    <message>
        <source>not read: the configuration could not be read back</source>
        <translation>未读取: 无法读回配置</translation>
    </message>
    <message>
        <source>time</source>
        <translation>时间</translation>
    </message>
    <message>
        <source>result</source>
        <translation>结果</translation>
    </message>
    <message>
        <source>line</source>
        <translation>线路</translation>
    </message>
    <message>
        <source>operator</source>
        <translation>调试人员</translation>
    </message>
    <message>
        <source>record</source>
        <translation>记录</translation>
    </message>
    <message>
        <source>ID %1 · station %2 · %3</source>
        <translation>ID %1 · 站地址 %2 · %3</translation>
    </message>
    <message>
        <source>Commissioned %1 by %2 on %3 (%4): line %5, station %6; found at %7, station %8.</source>
        <translation>%1 由 %2 在 %3 (%4) 调试: 线路 %5，站地址 %6；调试前为 %7，站地址 %8。</translation>
    </message>
    <message>
        <source>Registers written before the stop</source>
        <translation>中止前写入的寄存器</translation>
    </message>
    <message>
        <source>Registers written</source>
        <translation>写入的寄存器</translation>
    </message>
    <message>
        <source>Configuration read back</source>
        <translation>读回的配置</translation>
    </message>
    <message>
        <source>Channels</source>
        <translation>通道</translation>
    </message>
    <message>
        <source>verdict</source>
        <translation>判定</translation>
    </message>
    <message>
        <source>range</source>
        <translation>量程</translation>
    </message>
    <message>
        <source>expected</source>
        <translation>参考值</translation>
    </message>
    <message>
        <source>samples</source>
        <translation>采样</translation>
    </message>
    <message>
        <source>checks</source>
        <translation>检查项</translation>
    </message>
    <message>
        <source>History</source>
        <translation>历史</translation>
    </message>
    <message>
        <source>Accepted for the site:</source>
        <translation>现场验收:</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>姓名</translation>
    </message>
    <message>
        <source>Signature</source>
        <translation>签字</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>日期</translation>
    </message>
    <message>
        <source>No module has passed yet.</source>
        <translation>尚无合格的模块。</translation>
    </message>
    <message>
        <source>module</source>
        <translation>模块</translation>
    </message>
    <message>
        <source>passed</source>
        <translation>合格</translation>
    </message>
    <message>
        <source>note</source>
        <translation>备注</translation>
    </message>
    <message>
        <source>failed channels</source>
        <translation>不合格通道</translation>
    </message>
    <message>
        <source>earlier</source>
        <translation>以前</translation>
    </message>
    <message>
        <source>VK35 commissioning report</source>
        <translation>VK35 调试报告</translation>
    </message>
    <message>
        <source>modules</source>
        <translation>模块数</translation>
    </message>
    <message>
        <source>not passed</source>
        <translation>不合格</translation>
    </message>
    <message>
        <source>records</source>
        <translation>记录数</translation>
    </message>
    <message>
        <source>from</source>
        <translation>起</translation>
    </message>
    <message>
        <source>to</source>
        <translation>止</translation>
    </message>
    <message>
        <source>operators</source>
        <translation>调试人员</translation>
    </message>
    <message>
        <source>Who serves which station</source>
        <translation>各站地址的模块</translation>
    </message>
    <message>
        <source>Modules</source>
        <translation>模块</translation>
    </message>
    <message>
        <source>Files left out</source>
        <translation>未纳入的文件</translation>
    </message>
    <message>
        <source>%1 while the report was written; run it again</source>
        <translation>生成报告期间%1；请重新运行</translation>
    </message>
    <message>
        <source>%1: changed</source>
        <translation>%1 被改动</translation>
    </message>
    <message>
        <source>%1 is not a folder of records</source>
        <translation>%1 不是记录文件夹</translation>
    </message>
    <message>
        <source>%1; no report written</source>
        <translation>%1；未生成报告</translation>
    </message>
    <message>
        <source>left out %1</source>
        <translation>未纳入 %1</translation>
    </message>
    <message>
        <source>The records in %1, as they stood at %2.</source>
        <translation>%1 中截至 %2 的记录。</translation>
    </message>
    <message numerus="yes">
        <source>the report of %n module(s) (%1) is in %2</source>
        <translation>
            <numerusform>%n 个模块 (%1) 的报告已写入 %2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n record(s)</source>
        <translation>
            <numerusform>%n 条记录</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) named as records could not be read; the report names them</source>
        <translation>
            <numerusform>%n 个按记录命名的文件无法读取；报告中已列出</numerusform>
        </translation>
    </message>
    <message>
        <source>since then %1 at station %2, %3</source>
        <translation>此后在站地址 %2 上为 %1，%3</translation>
    </message>
    <message>
        <source>conflict: %1 passed here too, %2</source>
        <translation>冲突: %1 也曾在此合格，%2</translation>
    </message>
    <message>
        <source>CH%1: %2 samples, %3 points drawn</source>
        <translation>CH%1: 采样 %2 个，绘出 %3 个点</translation>
    </message>
    <message>
        <source>%1 holds %2 records, %3 in all; a report takes at most %4 records and %5: move older records into a folder of their own</source>
        <translation>%1 中有 %2 条记录，共 %3；一份报告最多收 %4 条记录、%5: 请把较早的记录移到单独的文件夹中</translation>
    </message>
    <message>
        <source>not read</source>
        <translation>未读到</translation>
    </message>
    <message>
        <source>the page could not be written</source>
        <translation>无法写入报告页</translation>
    </message>
    <message>
        <source>Written, but neither the echo nor a read-back came: the module holds the old value or the one asked</source>
        <translation>已写入，但既无回应也无法读回: 模块中可能是原值，也可能是要求的值</translation>
    </message>
</context>
<context>
    <name>scan</name>
    <message>
        <source>no module found</source>
        <translation>未找到模块</translation>
    </message>
    <message>
        <source>PORT	DEVICE	BAUD	STATION	ID</source>
        <translation>通迅口	设备	波特率	站地址	ID</translation>
    </message>
</context>
<context>
    <name>step</name>
    <message>
        <source>find</source>
        <translation>查找</translation>
    </message>
    <message>
        <source>found</source>
        <translation>找到</translation>
    </message>
    <message>
        <source>start</source>
        <translation>开始</translation>
    </message>
    <message>
        <source>read</source>
        <translation>读取</translation>
    </message>
    <message>
        <source>apply</source>
        <translation>写入</translation>
    </message>
    <message>
        <source>confirm</source>
        <translation>确认</translation>
    </message>
    <message>
        <source>recover</source>
        <translation>找回</translation>
    </message>
    <message>
        <source>sample</source>
        <translation>采样</translation>
    </message>
    <message>
        <source>prove</source>
        <translation>判定</translation>
    </message>
    <message>
        <source>retry</source>
        <translation>重试</translation>
    </message>
</context>
<context>
    <name>verdict</name>
    <message>
        <source>PASS</source>
        <translation>合格</translation>
    </message>
    <message>
        <source>FAIL</source>
        <translation>不合格</translation>
    </message>
    <message>
        <source>STOPPED</source>
        <translation>中止</translation>
    </message>
    <message>
        <source>DISABLED</source>
        <translation>未启用</translation>
    </message>
    <message>
        <source>NOT RECORDED</source>
        <translation>未记录</translation>
    </message>
</context>
<context>
    <name>vk35ctl</name>
    <message>
        <source>--lang is zh_CN or en, not &quot;%1&quot;</source>
        <translation>--lang 只能是 zh_CN 或 en，不能是 &quot;%1&quot;</translation>
    </message>
    <message>
        <source>See vk35ctl --help.</source>
        <translation>请参阅 vk35ctl --help。</translation>
    </message>
    <message>
        <source>read: what to read is values, ad, config or all, not %1</source>
        <translation>read: 读取内容只能是 values、ad、config 或 all，不能是 %1</translation>
    </message>
    <message>
        <source>read: --json and --csv exclude each other</source>
        <translation>read: --json 和 --csv 不能同时使用</translation>
    </message>
    <message>
        <source>save needs -o FILE</source>
        <translation>save 需要 -o FILE</translation>
    </message>
    <message>
        <source>%1 tries nothing again: --retries is not for it</source>
        <translation>%1 不做重试: 不能用 --retries</translation>
    </message>
    <message>
        <source>commission: --renumber is for a bus (--stations); on the bench use --station</source>
        <translation>commission: --renumber 用于总线 (--stations)；工作台上请用 --station</translation>
    </message>
    <message>
        <source>commission: --station is for the bench; on a bus (--stations) use --renumber</source>
        <translation>commission: --station 用于工作台；总线上 (--stations) 请用 --renumber</translation>
    </message>
    <message>
        <source>unknown command %1</source>
        <translation>未知命令 %1</translation>
    </message>
    <message>
        <source>%1 has no option %2</source>
        <translation>%1 没有选项 %2</translation>
    </message>
    <message>
        <source>%1 needs a value</source>
        <translation>%1 需要一个值</translation>
    </message>
    <message>
        <source>%1 needs more: see vk35ctl %1 --help</source>
        <translation>%1 缺少参数: 请参阅 vk35ctl %1 --help</translation>
    </message>
    <message>
        <source>%1: too many arguments from %2</source>
        <translation>%1: 从 %2 起参数多余</translation>
    </message>
    <message>
        <source>the settings file %1 cannot be used: %2; without it no COM number can be trusted to name the right device</source>
        <translation>设置文件 %1 无法使用: %2；没有它，无法确认 COM 号对应的是哪个设备</translation>
    </message>
    <message>
        <source>--baud takes one of the module&apos;s rates: %1</source>
        <translation>--baud 只能是模块支持的波特率: %1</translation>
    </message>
    <message>
        <source>--stop 1.5: a computer&apos;s serial port cannot send 1.5 stop bits; use 1 or 2</source>
        <translation>--stop 1.5: 电脑的串口无法发送 1.5 个停止位；请用 1 或 2</translation>
    </message>
    <message>
        <source>--stop takes 1 or 2</source>
        <translation>--stop 只能是 1 或 2</translation>
    </message>
    <message>
        <source>--parity takes none, odd or even</source>
        <translation>--parity 只能是 none、odd 或 even</translation>
    </message>
    <message>
        <source>--address takes a station address 0 to 255</source>
        <translation>--address 应为站地址 0~255</translation>
    </message>
    <message>
        <source>--timeout-margin takes milliseconds, 0 to %1</source>
        <translation>--timeout-margin 应为毫秒数 0~%1</translation>
    </message>
    <message>
        <source>--retries takes a number of retries, 0 to %1</source>
        <translation>--retries 应为重试次数 0~%1</translation>
    </message>
    <message>
        <source>--ports takes COM numbers 1 to 100, such as 1-16 or 1,3,5-8</source>
        <translation>--ports 应为 COM 号 1~100，如 1-16 或 1,3,5-8</translation>
    </message>
    <message>
        <source>--rates takes the module&apos;s rates, comma separated: %1</source>
        <translation>--rates 应为模块支持的波特率，逗号分隔: %1</translation>
    </message>
    <message>
        <source>--addresses takes stations 1 to 255, such as 1-247</source>
        <translation>--addresses 应为站地址 1~255，如 1-247</translation>
    </message>
    <message>
        <source>--stations takes stations 1 to 255, such as 1-8 or 3,5</source>
        <translation>--stations 应为站地址 1~255，如 1-8 或 3,5</translation>
    </message>
    <message>
        <source>--station takes a station 1 to 247</source>
        <translation>--station 应为站地址 1~247</translation>
    </message>
    <message>
        <source>--renumber takes a station 1 to 247</source>
        <translation>--renumber 应为站地址 1~247</translation>
    </message>
    <message>
        <source>--samples takes a number of readings, 1 to 100000</source>
        <translation>--samples 应为读数次数 1~100000</translation>
    </message>
    <message>
        <source>--interval takes seconds, 0 to 86400</source>
        <translation>--interval 应为秒数 0~86400</translation>
    </message>
    <message>
        <source>--count takes a number of readings, 1 or more</source>
        <translation>--count 应为读数次数，至少 1</translation>
    </message>
    <message>
        <source>--max-failures takes a number of failed readings, 1 or more</source>
        <translation>--max-failures 应为失败次数，至少 1</translation>
    </message>
    <message>
        <source>--reads takes a number of reads, 1 to 10000</source>
        <translation>--reads 应为读数次数 1~10000</translation>
    </message>
    <message>
        <source>COM%1 names no device (vk35ctl ports lists those that do)</source>
        <translation>COM%1 没有对应的设备 (vk35ctl ports 可列出有设备的 COM 号)</translation>
    </message>
    <message>
        <source>the settings file %1: %2; COM%3 stays unused until the line is mended</source>
        <translation>设置文件 %1: %2；在修正该行之前不使用 COM%3</translation>
    </message>
    <message>
        <source>cannot open %1 (%2) at %3: %4</source>
        <translation>无法按 %3 打开 %1 (%2): %4</translation>
    </message>
    <message>
        <source>cannot be locked against other programs: no lock folder can be written</source>
        <translation>无法锁定以防其他程序使用: 没有可写的锁文件夹</translation>
    </message>
    <message>
        <source>is in use by another program (pid %1)</source>
        <translation>正被其他程序使用 (pid %1)</translation>
    </message>
    <message>
        <source>cannot be locked against other programs: %1 cannot be made</source>
        <translation>无法锁定以防其他程序使用: 无法创建 %1</translation>
    </message>
    <message>
        <source>%1; reading %2 one register at a time</source>
        <translation>%1；改为逐个寄存器读取 %2</translation>
    </message>
    <message>
        <source>--expect takes CHn=VALUE±TOL or all=VALUE±TOL (+- for ±), such as CH1=12.5±0.2, not %1</source>
        <translation>--expect 应为 CHn=VALUE±TOL 或 all=VALUE±TOL (± 可写作 +-)，如 CH1=12.5±0.2，不能是 %1</translation>
    </message>
    <message>
        <source>%1: the module is named COM1 to COM100 or by a device server&apos;s URL, not %2</source>
        <translation>%1: 模块应以 COM1~COM100 或串口服务器的 URL 指定，不能是 %2</translation>
    </message>
    <message>
        <source>the operand %1 cannot be reached: %2</source>
        <translation>无法连接参数 %1: %2</translation>
    </message>
    <message>
        <source>the settings file %1: the line COM%2=%3 cannot be used: %4</source>
        <translation>设置文件 %1: COM%2=%3 这一行无法使用: %4</translation>
    </message>
    <message>
        <source>--address 0 through the Modbus TCP gateway %1 is a broadcast that no module answers; name the module&apos;s station (vk35ctl scan finds it)</source>
        <translation>通过 Modbus TCP 网关 %1 使用 --address 0 是广播，没有模块会应答；请指定模块的站地址 (可用 vk35ctl scan 查找)</translation>
    </message>
    <message>
        <source>is in use by another program</source>
        <translation>正被其他程序使用</translation>
    </message>
    <message>
        <source>1.5 stop bits</source>
        <translation>1.5 个停止位</translation>
    </message>
    <message>
        <source>refused to move the module from %1 to %2: %3 is a device server, whose serial side keeps its own settings, so the module would be lost behind it; nothing written. Give --gateway-follows when the server will be set to %2 by hand</source>
        <translation>拒绝把模块从 %1 改为 %2: %3 是串口服务器，其串口侧保持自己的参数，改动后将无法再访问到模块；什么都没有写。若服务器将由人工改为 %2，请加 --gateway-follows</translation>
    </message>
    <message>
        <source>the operand %1</source>
        <translation>参数 %1</translation>
    </message>
    <message>
        <source>%1=%2 names no usable device: it names no device</source>
        <translation>%1=%2 没有指明可用的设备: 未填写设备</translation>
    </message>
    <message>
        <source>%1=%2 names no usable device: %3</source>
        <translation>%1=%2 没有指明可用的设备: %3</translation>
    </message>
    <message>
        <source>%1=%2 names no usable device: it is not a device</source>
        <translation>%1=%2 没有指明可用的设备: 它不是设备</translation>
    </message>
    <message>
        <source>%1=%2 names no usable device: it stands outside the [Ports] group</source>
        <translation>%1=%2 没有指明可用的设备: 该行不在 [Ports] 分组中</translation>
    </message>
    <message>
        <source>%1=%2 names no usable device: it stands in [%3], not in [Ports]</source>
        <translation>%1=%2 没有指明可用的设备: 该行位于 [%3] 分组，而不在 [Ports] 分组中</translation>
    </message>
    <message>
        <source>%1=%2 names no usable device: %3=%4 in [%5] gives the number another device</source>
        <translation>%1=%2 没有指明可用的设备: [%5] 分组中的 %3=%4 为同一端口号指定了另一个设备</translation>
    </message>
    <message>
        <source>commission: --new-module is for the bench, where stations are handed out by the module&apos;s ID; on a bus (--stations) each module keeps its station or takes --renumber&apos;s</source>
        <translation>commission: --new-module 用于工作台，那里按模块 ID 分配站地址；在总线上 (--stations) 每个模块保留自己的站地址或采用 --renumber 分配的站地址</translation>
    </message>
    <message>
        <source>commission: --new-module speaks of one module, not of every module of a batch; run it without --batch for the module whose ID another module holds</source>
        <translation>commission: --new-module 只针对一个模块，而不是批量中的每个模块；请对 ID 已被另一模块占用的那个模块不加 --batch 单独运行</translation>
    </message>
</context>
<context>
    <name>watch</name>
    <message>
        <source>watch ended: %1</source>
        <translation>监视结束: %1</translation>
    </message>
    <message>
        <source>watch ended, the port is lost: %1</source>
        <translation>监视结束，通迅口已断开: %1</translation>
    </message>
    <message>
        <source>watch ended after %1 failed readings in a row: %2</source>
        <translation>连续 %1 次读数失败，监视结束: %2</translation>
    </message>
    <message>
        <source>time</source>
        <translation>时间</translation>
    </message>
    <message>
        <source>failure</source>
        <translation>故障</translation>
    </message>
    <message>
        <source>failed: %1</source>
        <translation>失败: %1</translation>
    </message>
    <message numerus="yes">
        <source>none of the %n reading(s) succeeded</source>
        <translation>
            <numerusform>%n 次读数全部失败</numerusform>
        </translation>
    </message>
    <message>
        <source>watch ended: %1 now leads to the module with ID %2, not to the watched one, ID %3</source>
        <translation>监视结束：%1 现在连接的是 ID 为 %2 的模块，不是所监视的 ID %3 的模块</translation>
    </message>
    <message>
        <source>the port is back, with the same module (ID %1); the watch goes on</source>
        <translation>通迅口已恢复，仍是同一模块 (ID %1)；监视继续</translation>
    </message>
    <message>
        <source>the port is lost: %1; waiting for the same module to come back</source>
        <translation>通迅口断开：%1；等待同一模块重新接入</translation>
    </message>
</context>
</TS>

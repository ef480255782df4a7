<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>checks</name>
    <message numerus="yes">
        <source>no fault in %n sample(s)</source>
        <translation>
            <numerusform>no fault in %n sample</numerusform>
            <numerusform>no fault in %n samples</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 in %2 of %n sample(s)</source>
        <translation>
            <numerusform>%1 in %2 of %n sample</numerusform>
            <numerusform>%1 in %2 of %n samples</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>commission</name>
    <message numerus="yes">
        <source>summary: %n module(s), %1 passed, %2 failed</source>
        <translation>
            <numerusform>summary: %n module, %1 passed, %2 failed</numerusform>
            <numerusform>summary: %n modules, %1 passed, %2 failed</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>the configuration it holds, %n registers</source>
        <translation>
            <numerusform>the configuration it holds, %n register</numerusform>
            <numerusform>the configuration it holds, %n registers</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1; no module answered at %n station(s): %2</source>
        <translation>
            <numerusform>%1; no module answered at %n station: %2</numerusform>
            <numerusform>%1; no module answered at %n stations: %2</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>config</name>
    <message numerus="yes">
        <source>%n register(s) differ</source>
        <translation>
            <numerusform>%n register differs</numerusform>
            <numerusform>%n registers differ</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>doctor</name>
    <message numerus="yes">
        <source>The server ended the link after %n read(s).</source>
        <translation>
            <numerusform>The server ended the link after %n read.</numerusform>
            <numerusform>The server ended the link after %n reads.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>report</name>
    <message numerus="yes">
        <source>the report of %n module(s) (%1) is in %2</source>
        <translation>
            <numerusform>the report of %n module (%1) is in %2</numerusform>
            <numerusform>the report of %n modules (%1) is in %2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n record(s)</source>
        <translation>
            <numerusform>%n record</numerusform>
            <numerusform>%n records</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) named as records could not be read; the report names them</source>
        <translation>
            <numerusform>%n file named as records could not be read; the report names them</numerusform>
            <numerusform>%n files named as records could not be read; the report names them</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>watch</name>
    <message numerus="yes">
        <source>none of the %n reading(s) succeeded</source>
        <translation>
            <numerusform>the one reading failed</numerusform>
            <numerusform>none of the %n readings succeeded</numerusform>
        </translation>
    </message>
</context>
</TS>

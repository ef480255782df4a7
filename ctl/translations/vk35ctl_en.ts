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
    <message numerus="yes">
        <source>%n of them this computer could have made: it was busy, bytes came in pieces or its own waits woke up to %1 late; run doctor again with nothing else running to be sure</source>
        <translation>
            <numerusform>%n of them this computer could have made: it was busy, bytes came in pieces or its own waits woke up to %1 late; run doctor again with nothing else running to be sure</numerusform>
            <numerusform>%n of them this computer could have made: it was busy, bytes came in pieces or its own waits woke up to %1 late; run doctor again with nothing else running to be sure</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n frame(s)</source>
        <translation>
            <numerusform>%n frame</numerusform>
            <numerusform>%n frames</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>another master is polling this line: %n request(s) that doctor did not send in %1 s (%2 a second), %3 in all with their replies</source>
        <translation>
            <numerusform>another master is polling this line: %n request that doctor did not send in %1 s (%2 a second), %3 in all with its reply</numerusform>
            <numerusform>another master is polling this line: %n requests that doctor did not send in %1 s (%2 a second), %3 in all with their replies</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n stray frame(s) came while doctor listened, the first %1, and then silence: too few for another master</source>
        <translation>
            <numerusform>%n stray frame came while doctor listened, the first %1, and then silence: too few for another master</numerusform>
            <numerusform>%n stray frames came while doctor listened, the first %1, and then silence: too few for another master</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>another master is polling this line: %1 that doctor did not send came among its reads, %n of them requests</source>
        <translation>
            <numerusform>another master is polling this line: %1 that doctor did not send came among its reads, %n of them a request</numerusform>
            <numerusform>another master is polling this line: %1 that doctor did not send came among its reads, %n of them requests</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Before the reads: %n frame(s) in %1 s (%2 a second), with a silence of %3 ms</source>
        <translation>
            <numerusform>Before the reads: %n frame in %1 s (%2 a second), with a silence of %3 ms</numerusform>
            <numerusform>Before the reads: %n frames in %1 s (%2 a second), with a silence of %3 ms</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Before the reads: %n frame(s) in %1 s (%2 a second), never a silence of %3 ms</source>
        <translation>
            <numerusform>Before the reads: %n frame in %1 s (%2 a second), never a silence of %3 ms</numerusform>
            <numerusform>Before the reads: %n frames in %1 s (%2 a second), never a silence of %3 ms</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n reply(-ies) came in pieces, the longest pause %1 ms: held back by this computer or the adapter, not by the line</source>
        <translation>
            <numerusform>%n reply came in pieces, the longest pause %1 ms: held back by this computer or the adapter, not by the line</numerusform>
            <numerusform>%n replies came in pieces, the longest pause %1 ms: held back by this computer or the adapter, not by the line</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n byte(s) that make no Modbus frame</source>
        <translation>
            <numerusform>%n byte that makes no Modbus frame</numerusform>
            <numerusform>%n bytes that make no Modbus frame</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Before listening: dropped %n byte(s) that waited in the port from before</source>
        <translation>
            <numerusform>Before listening: dropped %n byte that waited in the port from before</numerusform>
            <numerusform>Before listening: dropped %n bytes that waited in the port from before</numerusform>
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

<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>Probe</name>
    <message>
        <source>A</source>
        <translation>A qt_de</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B qt_de</translation>
    </message>
    <message>
        <source>C</source>
        <translation>C qt_de</translation>
    </message>
</context>
</TS>

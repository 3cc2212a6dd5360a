<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>Probe</name>
    <message>
        <source>A</source>
        <translation>A de</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B de</translation>
    </message>
</context>
</TS>

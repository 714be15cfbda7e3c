route add 01.2.3.4 mask 255.255.255.0
